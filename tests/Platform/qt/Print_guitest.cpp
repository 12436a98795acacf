// Printing to PDF with the Qt backend offscreen: a two-page job writes a PDF of two pages,
// and a second job to the same name writes beside it instead of over it.
#include "Platform/Platform.h"
#include "Platform/Print.h"
#include "Platform/qt/QtBackend.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdlib.h>

using namespace platform;

namespace {

std::string readAll(const std::string& path) {
    // Binary mode keeps the PDF's bytes as they are. A file that can't be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QtPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "tarvek-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
    }
    void TearDown() override {
        stopPlatform();
        std::filesystem::remove_all(folder);
    }
    std::string file(const std::string& name) { return folder + "/" + name; }

    // A job of `pages` empty pages on the PDF writer, to `file`; the file written.
    std::string printPdf(const std::string& file, int pages) {
        PageSetup setup;
        setup.printer = PDF_PRINTER;
        PrinterId printer = makePrinterContext(setup, false);
        EXPECT_TRUE(printer);
        PrinterInfo info = printerInfo(printer);
        EXPECT_GE(info.dpi.width, 300) << "high resolution";
        EXPECT_EQ(info.offset, (Point{0, 0})) << "PDF pages have no physical offsets";
        EXPECT_TRUE(beginJob(printer, "Net1", file));
        for (int i = 0; i < pages; ++i) {
            EXPECT_EQ(beginPage(printer), PrintStatus::Ok);
            rectangle(pageContext(printer), {100, 100, 1000, 600});
            EXPECT_EQ(endPage(printer), PrintStatus::Ok);
        }
        // Asked while the job is still open. The name can differ from the one passed to beginJob:
        // when net.pdf exists already, the job goes to net-2.pdf.
        std::string written = jobFile(printer);
        EXPECT_TRUE(endJob(printer));
        deletePrinterContext(printer);
        return written;
    }

    static int pagesOf(const std::string& pdf) {
        // The character after Page must not be an s, so that the page tree's "/Type /Pages" is not
        // counted along with the pages' own "/Type /Page".
        static const std::regex page("/Type\\s*/Page[^s]");
        return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    }

    std::string folder = [] {
        // mkdtemp writes the unique name over the X's, so the template has to be an array it may
        // change. This runs as the fixture is built, before SetUp, and gives each test its own new
        // folder, with no net.pdf left by an earlier run.
        char name[] = "/tmp/tarvek-print-XXXXXX";
        return std::string(mkdtemp(name));
    }();
};

TEST_F(QtPrintTest, ATwoPageJobWritesATwoPagePdfAndNeverOverwrites) {
    EXPECT_FALSE(defaultPrinter().empty());
    std::string first = printPdf(file("net.pdf"), 2);
    EXPECT_EQ(first, file("net.pdf"));
    std::string bytes = readAll(first);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_EQ(pagesOf(bytes), 2);
    // The same name again but with one page instead of two, so that overwriting would show in the
    // first file's bytes as well as in the returned name.
    std::string second = printPdf(file("net.pdf"), 1);
    EXPECT_EQ(second, file("net-2.pdf"));
    EXPECT_EQ(readAll(first), bytes) << "the first file is kept as it was";
    EXPECT_EQ(pagesOf(readAll(second)), 1);
}

} // namespace
