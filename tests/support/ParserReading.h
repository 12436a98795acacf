// Parsers of both kinds over the same bytes, so that one table of cases runs through a
// memparser (the text in memory) and a fileparser (a file holding the same bytes), with the
// syntaxes the readers use: the control file's, the Hugin reader's and a plain one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Basic/Parser.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

enum class ParserKind { Mem, File };

inline std::string ParserKindName(const ::testing::TestParamInfo<ParserKind>& info) {
    return info.param == ParserKind::Mem ? "Mem" : "File";
}

class ParserKindTest : public EnvFixture, public ::testing::WithParamInterface<ParserKind> {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initparser_sy(true);
        controlclasses_ = newcharclass_sy();
        setcharclass_sy("\"(),", PUNCT_CLASS, controlclasses_);
        setcharclass_sy("/*", COMMENT_CLASS, controlclasses_);
        control = {controlclasses_, nullptr, '/', '/', 2, '('};
        hugclasses_ = newcharclass_sy();
        setcharclass_sy("\"(){}=,;:|", PUNCT_CLASS, hugclasses_);
        setcharclass_sy("%", COMMENT_CLASS, hugclasses_);
        hugin = {hugclasses_, listcharclass_sy, '%', 0, 1, '('};
        plain = {listcharclass_sy, nullptr, 0, 0, 2, '('};
    }

    void TearDown() override {
        Close();
        freemem_ut(controlclasses_);
        freemem_ut(hugclasses_);
        initparser_sy(false);
        EnvFixture::TearDown();
    }

    bool IsFile() const { return GetParam() == ParserKind::File; }

    // A parser of this test's kind over the bytes; the previous one is closed first. The
    // source is named `name` (a memsource) or is the file `name` in a fresh folder.
    parser& Open(const std::string& bytes, const parsersyntax& syntax,
                 const std::string& name = "text") {
        Close();
        text_ = bytes;
        if (IsFile()) {
            std::string path = dir_.file(name);
            WriteWholeFile(path, bytes);
            source_.reset(new filesource(path.c_str(), "rb"));
        } else {
            source_.reset(new memsource(text_.c_str(), name.c_str()));
        }
        parser_.reset(source_->newparser(&syntax));
        return *parser_;
    }

    void Close() {
        parser_.reset();  // before its source, whose stream it reads
        source_.reset();
    }

    // The reports the root group holds, in the order they were made.
    std::vector<rept*> Reports() const {
        rept* root = env->rootgroup;
        return std::vector<rept*>(root->members, root->members + root->nummembers);
    }
    std::vector<int32_t> ReportNumbers() const {
        std::vector<int32_t> numbers;
        for (const rept* r : Reports()) numbers.push_back(r->number);
        return numbers;
    }

    // The error number of the kind in use: the memparser's or the fileparser's.
    int32_t ByKind(int32_t mem, int32_t file) const { return IsFile() ? file : mem; }

    parsersyntax control{};
    parsersyntax hugin{};
    parsersyntax plain{};
    TempDir dir_;

  private:
    charclass_sy* controlclasses_ = nullptr;
    charclass_sy* hugclasses_ = nullptr;
    std::string text_;
    std::unique_ptr<insource> source_;
    std::unique_ptr<parser> parser_;
};
