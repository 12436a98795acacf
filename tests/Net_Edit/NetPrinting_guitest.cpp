// The program prints a net from its command line on a machine without a printer: a PDF of
// the view's pages in the documents folder, beside a file of the same name, never over it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two nodes a page apart across: two pages side by side.
const char* const TWO_ACROSS = R"(// ~->[DNET-1]->~

bnet wide {
visual V1 {drawingbounds = (1080, 720);};
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); visual V1 {center = (100, 60);};};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); visual V1 {center = (900, 60);};};
};
)";

int pagesOf(const QByteArray& pdf) {
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at, 12) != "/Type /Pages") ++pages;
    return pages;
}

TEST(NetPrintingGuiTest, ThePrintOptionWritesTheViewsPagesAsAPdfAndQuits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Documents"));
    const QString net = dir.filePath("wide.dne");
    QFile file(net);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TWO_ACROSS);
    file.close();
    QFile taken(dir.filePath("Documents/wide.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("not the program's");
    taken.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    env.insert("CUPS_SERVER", dir.filePath("no-cups"));  // no printer answers
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(TARVEK_PROGRAM, {"-print", net});
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QFile kept(dir.filePath("Documents/wide.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not the program's"));
    QFile pdf(dir.filePath("Documents/wide-2.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "no PDF beside the taken name";
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(pagesOf(bytes), 2);
}

}  // namespace

namespace {

struct PrintRun {
    int exitCode = -1;
    bool finished = false;
    QString errors;
};

// The program run as `Tarvek -print <args>` with its own home, where no printer answers.
PrintRun printFromCommandLine(const QTemporaryDir& home, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("CUPS_SERVER", home.filePath("no-cups"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(TARVEK_PROGRAM, QStringList{"-print"} + args);
    PrintRun run;
    run.finished = program.waitForFinished(120000);
    if (!run.finished) program.kill(), program.waitForFinished(5000);
    run.exitCode = program.exitCode();
    run.errors = program.readAllStandardError();
    return run;
}

void writeNet(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TWO_ACROSS);
}

}  // namespace

// Without a documents folder the PDF still goes somewhere: the folder is made, and when it
// cannot be (a file stands in its place) the PDF goes beside the net's file.
TEST(NetPrintingGuiTest, ThePrintOptionFindsAFolderForItsPdf) {
    struct Case {
        const char* what;
        bool documentsIsAFile;
        const char* pdf;  // relative to the home
    };
    for (const Case& c : {Case{"no documents folder", false, "Documents/wide.pdf"},
                          Case{"a file named Documents", true, "nets/wide.pdf"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath("nets"));
        writeNet(home.filePath("nets/wide.dne"));
        if (c.documentsIsAFile) {
            QFile blocker(home.filePath("Documents"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const PrintRun run = printFromCommandLine(home, {home.filePath("nets/wide.dne")});
        ASSERT_TRUE(run.finished) << "the program did not quit";
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QFile pdf(home.filePath(c.pdf));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "no " << c.pdf;
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_EQ(pagesOf(bytes), 2);
    }
}

// A print from the command line waits on nobody: a missing or unreadable net is reported
// without a box to answer, and the program quits.
TEST(NetPrintingGuiTest, ThePrintOptionNeverWaitsOnAPerson) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const QStringList& args : {QStringList{}, QStringList{home.filePath("missing.dne")}}) {
        SCOPED_TRACE(args.join(" ").toStdString());
        const PrintRun run = printFromCommandLine(home, args);
        EXPECT_TRUE(run.finished) << "the program waited";
    }
}

namespace {

// `Tarvek -print` of a net read through the process's own standard input, whose folder
// (/proc/self/fd) no one can write in, not even the superuser, with `home` for the rest.
PrintRun printFromUnwritableFolder(const QTemporaryDir& home, const QString& net) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("CUPS_SERVER", home.filePath("no-cups"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardInputFile(net);
    program.start(TARVEK_PROGRAM, {"-print", "/proc/self/fd/0"});
    PrintRun run;
    run.finished = program.waitForFinished(120000);
    if (!run.finished) program.kill(), program.waitForFinished(5000);
    run.exitCode = program.exitCode();
    run.errors = program.readAllStandardError();
    return run;
}

}  // namespace

// A print that can write its PDF nowhere (no documents folder can be made, the net's folder
// takes no file) says why on standard error and fails.
TEST(NetPrintingGuiTest, APrintThatCannotBeWrittenIsReportedAndFails) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    writeNet(home.filePath("wide.dne"));
    QFile blocker(home.filePath("Documents"));  // a file where the folder would be made
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PrintRun run = printFromUnwritableFolder(home, home.filePath("wide.dne"));
    ASSERT_TRUE(run.finished) << "the program did not quit";
    EXPECT_NE(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("printing error", Qt::CaseInsensitive)) << run.errors.toStdString();
}

// With a data folder that cannot be made, the start's reports of the registry go to standard
// error instead of boxes nobody answers, and the print is made.
TEST(NetPrintingGuiTest, APrintsStartAsksNothingWhenItsDataFolderCannotBeWritten) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    writeNet(home.filePath("wide.dne"));
    QFile blocker(home.filePath("config"));  // a file where the data folder would be made
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config/tarvek"));
    env.insert("XDG_DATA_HOME", home.filePath("config/data"));
    env.insert("XDG_STATE_HOME", home.filePath("config/state"));
    env.insert("CUPS_SERVER", home.filePath("no-cups"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(TARVEK_PROGRAM, {"-print", home.filePath("wide.dne")});
    const bool finished = program.waitForFinished(120000);
    if (!finished) program.kill(), program.waitForFinished(5000);
    const std::string errors = program.readAllStandardError().toStdString();
    ASSERT_TRUE(finished) << "the program waited on a person";
    EXPECT_NE(errors.find("Couldn't completely enter Tarvek into Windows Registry"), std::string::npos) << errors;
    EXPECT_TRUE(QFile::exists(home.filePath("Documents/wide.pdf"))) << errors;
}

// A foreign net named after the option is read by its kind, as Open reads it, and printed:
// the tree's Hugin net, and its DXPress fixture with the row it cuts short made whole.
TEST(NetPrintingGuiTest, ThePrintOptionPrintsAForeignNet) {
    QTemporaryDir nets;
    ASSERT_TRUE(nets.isValid());
    QFile fixture(TARVEK_FIXTURES_DIR "/foreign/car.dxp");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QFile car(nets.filePath("car.dxp"));
    ASSERT_TRUE(car.open(QIODevice::WriteOnly));
    car.write(fixture.readAll().replace("(off; 1, 1, 1, 1;", "(off; 1, 1, 1, 1, 1;"));
    car.close();
    for (const QString& net : {QString(TARVEK_NETS_DIR "/asia.net"), car.fileName()}) {
        SCOPED_TRACE(net.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
        const PrintRun run = printFromCommandLine(home, {net});
        ASSERT_TRUE(run.finished) << "the program did not quit";
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList pdfs = QDir(home.filePath("Documents")).entryList({"*.pdf"}, QDir::Files);
        ASSERT_EQ(pdfs.size(), 1) << run.errors.toStdString();
        QFile pdf(home.filePath("Documents/" + pdfs.front()));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_GE(pagesOf(bytes), 1);
    }
}
