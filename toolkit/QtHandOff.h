#pragma once

#include "thread/Thread.h"

#include <QObject>

namespace tk {

// A hand-off whose steps run on the thread of `context`, through its event queue.
// Close it before `context` goes.
std::shared_ptr<HandOff> qtHandOff(QObject* context);

} // namespace tk
