// The two programs as someone starts them from a shell with no display: help, the version and a
// bad option answer and exit cleanly, and each manual page lists exactly the options its --help
// lists.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// A program that did not start or did not end in time leaves these defaults, and no test expects
// an exit code of -1, so such a run fails.
struct Run {
    int exitCode = -1;
    bool normalExit = false;
    QString out, err;
};

// The program with no display of any kind.
Run run(const QString& program, const QStringList& arguments)
{
    // A copy of the test's own environment without these variables: a desktop session, or a
    // platform chosen for the test run, would otherwise reach the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    // The program gets a minute to end. On the early return p is destroyed, which kills a child
    // that is still running.
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Every --name in the text (a manual page writes them \-\-name).
QSet<QString> longOptions(QString text)
{
    // This has to come first: \-\-help holds no two dashes side by side until the backslashes are
    // gone.
    text.replace("\\-", "-");
    QSet<QString> names;
    // The lookbehind refuses dashes that follow a word character or another dash, so neither a--b
    // nor ---x yields a name. A name ends at the first character that is neither a small letter
    // nor a dash: --port=80 gives port.
    for (const QRegularExpressionMatch& m : QRegularExpression("(?<![\\w-])--([a-z][a-z-]*)").globalMatch(text))
        names.insert(m.captured(1));
    // Qt's own, for its generic options; not ours to document.
    names.remove("help-all");
    return names;
}

} // namespace

class ProgramsTest : public QObject {
    Q_OBJECT

private slots:
    void withoutADisplay_data();
    void withoutADisplay();
    void manualListsTheOptions_data();
    void manualListsTheOptions();

private:
    void programs();
};

// The rows both tests run over. A row's tag must stay the program's name, since withoutADisplay()
// builds the expected version line from it.
void ProgramsTest::programs()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("manual");
    QTest::newRow("pentalink") << PENTALINK_PROGRAM << SOURCE_DIR "/packaging/pentalink.6";
    QTest::newRow("pentalink-bot") << BOT_PROGRAM << SOURCE_DIR "/packaging/pentalink-bot.6";
}

void ProgramsTest::withoutADisplay_data()
{
    programs();
}

void ProgramsTest::withoutADisplay()
{
    QFETCH(QString, program);
    const QString name = QTest::currentDataTag();

    const Run help = run(program, {"--help"});
    QVERIFY(help.normalExit);
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith("Usage: ") && help.out.contains("--version"), qPrintable(help.out + help.err));

    const Run version = run(program, {"--version"});
    QVERIFY(version.normalExit);
    QCOMPARE(version.exitCode, 0);
    // The output must be this one line and nothing else: pentalink 1.2 and its newline match, in
    // capitals too, but pentalink 1.2.3 does not.
    QVERIFY2(QRegularExpression("^" + name + " \\d+\\.\\d+\n$", QRegularExpression::CaseInsensitiveOption).match(version.out).hasMatch(),
             qPrintable(version.out + version.err));

    const Run bad = run(program, {"--no-such-option"});
    QVERIFY(bad.normalExit);
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.out.isEmpty());
    QVERIFY2(bad.err.contains("no-such-option") && bad.err.count('\n') == 1 && bad.err.endsWith('\n'), qPrintable(bad.err));
}

void ProgramsTest::manualListsTheOptions_data()
{
    programs();
}

void ProgramsTest::manualListsTheOptions()
{
    QFETCH(QString, program);
    QFETCH(QString, manual);
    const Run help = run(program, {"--help"});
    QCOMPARE(help.exitCode, 0);
    QFile page(manual);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QSet<QString> documented = longOptions(QString::fromUtf8(page.readAll()));
    const QSet<QString> offered = longOptions(help.out);
    // Two empty sets would agree with each other, so a help text in which no option is found has
    // to fail here.
    QVERIFY(!offered.isEmpty());
    QStringList missing, extra;
    for (const QString& o : offered)
        if (!documented.contains(o))
            missing << o;
    for (const QString& o : documented)
        if (!offered.contains(o))
            extra << o;
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
             qPrintable("not in the manual: " + missing.join(", ") + "; in the manual only: " + extra.join(", ")));
}

QTEST_GUILESS_MAIN(ProgramsTest)
#include "test_programs.moc"
