#pragma once

#include <QStringList>

// Reads the command line. --help and --version print their text and end the program, as
// does an option it does not know (with an error).
void readOptions(const QStringList& arguments);
