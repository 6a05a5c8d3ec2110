// Damaged jobs with the real section readers: a cut file opens but says what is
// missing, and its first save asks before replacing it; what the readers cannot hold
// is named or refused, never dropped without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/doc.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "records/gcjl_view.h"
#include "records/records_docsection.h"
#include "tests/app/sections_doc.h"
#include "tools/aux_section.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;

std::string Gbk(const std::string& utf8) { return *platform::Utf8ToGbk(utf8); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::string ReadBytes(const std::string& path) { return platform::ReadFileBytes(path).value_or("<missing>"); }

// The text with its first `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Example(const std::string& name) {
  return platform::ReadFileBytes(std::string(QUINTAR_SOURCE_DIR) + "/examples/" + name).value_or("");
}

class DamagedJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("quintar_damaged_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    doc_test::NewDocument(doc, recordsSection, traverseSection, toolsSection);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The job as it would be saved now.
  std::vector<std::string> Job() {
    app::LineWriter out;
    recordsSection.WriteSection(out);
    traverseSection.WriteSection(out);
    toolsSection.WriteSection(out);
    return out.Lines();
  }

  fs::path dir;
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  CGcJlView records;
  CDxView traverse;
  CAuxView tools;
  records::CRecordsDocSection recordsSection{records};
  traverse::CTraverseDocSection traverseSection{traverse};
  tools::CToolsDocSection toolsSection{tools};
  app::CVornDoc doc;
};

// Every prefix of a real job that loses something says so; the whole file and the
// file without its last line end open silently. A cut exactly after an inner
// section's closing line cannot be told from a job without the later sections.
TEST_F(DamagedJobTest, EveryCutThatLosesDataWarns) {
  for (const char* name : {"field-books.qvt", "survey-tools.qvt", "closed-traverse.qvt"}) {
    SCOPED_TRACE(name);
    const std::string whole = Example(name);
    ASSERT_FALSE(whole.empty());
    const std::string closing = std::string(28, '-');
    const std::size_t lastClose = whole.rfind(closing) + closing.size();
    // Ends of inner closing lines (before the last): a cut there, or inside their
    // line end, keeps whole sections only.
    std::vector<std::size_t> inner;
    for (std::size_t at = whole.find("\n" + closing); at != std::string::npos && at + 1 + closing.size() < lastClose;
         at = whole.find("\n" + closing, at + 1))
      inner.push_back(at + 1 + closing.size());
    int warned = 0;
    for (std::size_t cut = 1; cut <= whole.size(); ++cut) {
      const std::string path = Path("cut.qvt");
      WriteBytes(path, whole.substr(0, cut));
      msg.Clear();
      if (!doc.OnOpenDocument(path)) {
        // Only a header cut short is refused.
        ASSERT_EQ(msg.Texts(), (std::vector<std::string>{"不是Quintar当前版本文件！"})) << cut;
        ASSERT_LT(cut, whole.find('\n'));
        continue;
      }
      bool silentOk = cut >= lastClose;
      for (std::size_t at : inner) silentOk |= cut >= at && cut <= at + 2;
      if (silentOk) {
        EXPECT_TRUE(msg.Texts().empty()) << cut;
        EXPECT_FALSE(doc.ReadIncomplete()) << cut;
        continue;
      }
      // Once; a character cut in half may add the message about bytes that are no GBK.
      int incomplete = 0;
      for (const std::string& m : msg.Messages())
        incomplete += m.rfind("文件不完整（", 0) == 0 && m.find("），可能已损坏。") != std::string::npos;
      EXPECT_EQ(incomplete, 1) << cut;
      EXPECT_TRUE(doc.ReadIncomplete()) << cut;
      ++warned;
    }
    EXPECT_GT(warned, 0);
  }
}

TEST_F(DamagedJobTest, FirstSaveOfACutJobAsks) {
  const std::string whole = Example("closed-traverse.qvt");
  // Cut inside the last data row, which loses its last characters.
  const std::size_t dataEnd = whole.rfind(Gbk("[数据结束]"));
  ASSERT_NE(dataEnd, std::string::npos);
  const std::string cut = whole.substr(0, dataEnd - 5);
  WriteBytes(Path("job.qvt"), cut);
  ASSERT_TRUE(doc.OnOpenDocument(Path("job.qvt")));
  EXPECT_EQ(msg.Messages(), (std::vector<std::string>{"文件不完整（平差计算部分缺少结束行），可能已损坏。"}));

  // No: the file stays as it was, nothing else is offered, the job stays modified.
  doc.SetModifiedFlag();
  msg.Clear();
  msg.Script({Answer::No});
  EXPECT_FALSE(doc.FileSave());
  ASSERT_EQ(msg.Texts().size(), 1u);
  EXPECT_EQ(msg.events[0].kind, platform::FakeMessagePort::Event::YesNo);
  EXPECT_NE(msg.Texts()[0].find("平差计算部分缺少结束行"), std::string::npos) << msg.Texts()[0];
  EXPECT_EQ(ReadBytes(Path("job.qvt")), cut);
  EXPECT_TRUE(doc.IsModified());

  // Save As elsewhere replaces nothing: no question, and the job is whole from then on.
  msg.Clear();
  ASSERT_TRUE(doc.OnSaveDocument(Path("copy.qvt")));
  EXPECT_TRUE(msg.Texts().empty());
  EXPECT_FALSE(doc.ReadIncomplete());

  // Yes writes it; only the first save asks.
  ASSERT_TRUE(doc.OnOpenDocument(Path("job.qvt")));
  msg.Clear();
  msg.Script({Answer::Yes});
  ASSERT_TRUE(doc.FileSave());
  EXPECT_EQ(msg.Texts().size(), 1u);
  EXPECT_NE(ReadBytes(Path("job.qvt")), cut);
  msg.Clear();
  ASSERT_TRUE(doc.FileSave());
  EXPECT_TRUE(msg.Texts().empty());
  // The saved job is whole.
  ASSERT_TRUE(doc.OnOpenDocument(Path("job.qvt")));
  EXPECT_TRUE(msg.Texts().empty());
}

// A scheme value the job cannot take as it stands: the job opens with the value used
// instead, says so once, and the first save over the file asks, as for a cut file.
TEST_F(DamagedJobTest, SchemeValuesNotTakenAreNamedAndTheFirstSaveAsks) {
  std::string whole = Example("closed-traverse.qvt");
  const std::pair<std::string, std::string> bad[] = {{"测角中误差:", "abc"}, {"导线类型:", "2.5x"}};
  for (const auto& [key, text] : bad) {
    const std::size_t at = whole.find(Gbk(key));
    ASSERT_NE(at, std::string::npos) << key;
    whole.replace(at, whole.find("\r\n", at) - at, Gbk(key + text));
  }
  WriteBytes(Path("job.qvt"), whole);
  ASSERT_TRUE(doc.OnOpenDocument(Path("job.qvt")));
  EXPECT_EQ(msg.Messages(), (std::vector<std::string>{"计算方案中的“导线类型”不是整数（2.5x），已改用0。\n"
                                                      "计算方案中的“测角中误差”不是数字（abc），已改用5。"}));
  EXPECT_DOUBLE_EQ(traverse.m_dAngleRms, 5.0);
  EXPECT_EQ(traverse.m_nTraverseType, 0);
  EXPECT_TRUE(doc.ReadIncomplete());
  msg.Clear();
  EXPECT_FALSE(doc.FileSave());  // answered No
  ASSERT_EQ(msg.Texts().size(), 1u);
  EXPECT_NE(msg.Texts()[0].find("“测角中误差”不是数字（abc）"), std::string::npos) << msg.Texts()[0];
  EXPECT_EQ(ReadBytes(Path("job.qvt")), whole);
  // Saved elsewhere, the job reopens without a word.
  ASSERT_TRUE(doc.OnSaveDocument(Path("saved.qvt")));
  msg.Clear();
  ASSERT_TRUE(doc.OnOpenDocument(Path("saved.qvt")));
  EXPECT_TRUE(msg.Texts().empty());
  EXPECT_FALSE(doc.ReadIncomplete());
}

// A job of many damaged sections: the message after the open names each kind of
// damage once with its count, and stops listing after ten kinds; copies of a section
// are lines not read, counted in one clause. The window that shows it comes up at once.
TEST_F(DamagedJobTest, RepeatedDamageIsCountedNotListed) {
  constexpr int kSections = 30000;
  std::string unclosed, copies;
  for (int i = 0; i < kSections; ++i) {
    // Sections of a later version, each cut: kept as they are, and named.
    unclosed += "----------外来部分" + std::to_string(i % 12) + "----------\r\n1\r\n";
    copies += std::string(app::kTraverseBanner) + "\r\n[计算方案]\r\n测角中误差:x" + std::to_string(i % 12) + "\r\n" +
              std::string(28, '-') + "\r\n";
  }
  std::string listed;
  for (int i = 0; i < 10; ++i) listed += "“外来部分" + std::to_string(i) + "”部分缺少结束行，共2500处；";
  const struct {
    const char* name;
    std::string body;
    std::string message;
  } cases[] = {
      {"unclosed", unclosed,
       "文件不完整（" + listed + "另有5000处未列出），可能已损坏。\n"
       "文件第3行起的部分（“----------外来部分0----------”）本程序不认识，未读入，另有29999个这样的部分。\n"
       "这些部分已原样保留，保存时照原样写回；部分的标题行可能已损坏。"},
      {"copies", copies,
       "文件第7行未读入（“----------Pelmor----------”），另有" + std::to_string(4 * (kSections - 1) - 1) +
           "行也未读入，保存后将丢失。\n计算方案中的“测角中误差”不是数字（x0），已改用5。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("many.qvt"), Gbk("Quintar计算文件\r\n520\r\n" + c.body));
    msg.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(Path("many.qvt")));
    EXPECT_EQ(msg.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(doc.ReadIncomplete());
    // The first save over the file asks with the same short list.
    msg.Clear();
    EXPECT_FALSE(doc.FileSave());  // answered No
    ASSERT_EQ(msg.Texts().size(), 1u);
    // (Sections no reader knows are written back: the question leaves them out.)
    const std::string asked = c.message.substr(0, c.message.find("\n文件第3行起的部分"));
    EXPECT_NE(msg.Texts()[0].find(asked), std::string::npos) << msg.Texts()[0].substr(0, 400);
  }
}

// A line the readers pass over without using it, inside a section, between sections
// or in a second copy of a section, puts the job in the state of a cut one: the open
// names the first such line by its number and its first 40 characters and counts
// the others, and the first save over the file asks (answered No: nothing written).
TEST_F(DamagedJobTest, LinesNotReadAreNamedAndTheFirstSaveAsks) {
  const std::string network = platform::GbkToUtf8(Example("network.qvt"));
  std::string twice = network;
  {
    // The section again after itself, with another first point: the first one is read.
    const std::size_t banner = network.find("----------Pelmor");
    std::string copy = network.substr(banner);
    copy.replace(copy.find("GP01,"), 5, "XX01,");
    twice += copy;
  }
  const struct Case {
    const char* what;
    std::string text;  // UTF-8
    std::string message;
    std::size_t rows;  // traverse rows read
  } cases[] = {
      {"data block line", Edited(network, "[数据]\r\n", "[数 据]\r\n"),
       "文件第44行未读入（“[数 据]”），另有8行也未读入，保存后将丢失。", 0},
      {"scheme block line", Edited(network, "[计算方案]", "[计 算方案]"),
       "文件第4行未读入（“[计 算方案]”），另有39行也未读入，保存后将丢失。", 7},
      {"closing line of the data", Edited(network, "[数据结束]", "[数 据结束]"),
       "文件第52行未读入（“[数 据结束]”），保存后将丢失。", 7},
      {"a long line, quoted short", Edited(network, "签署栏:", "签署 栏:"),
       "文件第42行未读入（“签署 栏:工程名称：桥梁施工控制网,测量单位：城建勘测院,等级：一级,,,,,,…”），保存后将丢失。", 7},
      {"a line before the section", Edited(network, "520\r\n", "520\r\n这是一行说明\r\n"),
       "文件第3行未读入（“这是一行说明”），保存后将丢失。", 7},
      {"a second traverse section", twice,
       "文件第54行未读入（“----------Pelmor----------”），另有50行也未读入，保存后将丢失。", 7},
      {"tool block line", Edited(platform::GbkToUtf8(Example("common-tools.qvt")), "[高斯正算]", "[高 斯正算]"),
       "文件第39行未读入（“[高 斯正算]”），另有3行也未读入，保存后将丢失。", 0},
      {"a setting of the tools", Edited(platform::GbkToUtf8(Example("common-tools.qvt")), "距离类型:", "距离 类型:"),
       "文件第16行未读入（“距离 类型:0”），保存后将丢失。", 0},
      {"pages of a field book", Edited(platform::GbkToUtf8(Example("field-books.qvt")), "[PAGE]", "[P AGE]"),
       "文件第25行未读入（“[P AGE]”），另有35行也未读入，保存后将丢失。", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Gbk(c.text);
    WriteBytes(Path("job.qvt"), bytes);
    msg.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(Path("job.qvt")));
    EXPECT_EQ(msg.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(doc.ReadIncomplete());
    EXPECT_EQ(traverse.m_arrUnit.size(), c.rows);
    if (c.rows == 7) {
      EXPECT_EQ(traverse.m_arrUnit[0].name, "GP01");
    }
    msg.Clear();
    EXPECT_FALSE(doc.FileSave());  // answered No
    ASSERT_EQ(msg.Texts().size(), 1u);
    EXPECT_NE(msg.Texts()[0].find(c.message), std::string::npos) << msg.Texts()[0];
    EXPECT_TRUE(ReadBytes(Path("job.qvt")) == bytes);
  }
}

// Lines that older versions wrote and this one leaves alone by design are no damage:
// the print scale in a 5.0 job's scheme, and a job before 4.1 whose records and
// traverse blocks stand without banners, read by two readers over the same lines.
// A line neither takes is named.
TEST_F(DamagedJobTest, OlderVersionsLinesAreNoDamage) {
  const std::string network = platform::GbkToUtf8(Example("network.qvt"));
  const std::string legacy =
      "Quintar计算文件\r\n400\r\n[水平角记录]\r\n测回数:2\r\n[PAGE]\r\nPAGEEND\r\nEND\r\n[计算方案]\r\n导线类型:1\r\n"
      "图形比例:500\r\n测角中误差:5\r\nEND\r\n[数据]\r\nK1,,,,,100,200\r\nK2,90,100\r\nEND\r\n";
  const struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> messages;
    std::size_t rows;
  } cases[] = {
      {"print scale of 5.0", Edited(Edited(network, "\r\n520\r\n", "\r\n500\r\n"), "椭圆比例", "图形比例:500\r\n椭圆比例"), {}, 7},
      {"before 4.1", legacy, {}, 2},
      {"before 4.1 with a stray line", legacy + "乱码一行\r\n", {"文件第17行未读入（“乱码一行”），保存后将丢失。"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Path("old.qvt"), Gbk(c.text));
    msg.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(Path("old.qvt")));
    EXPECT_EQ(msg.Messages(), c.messages);
    EXPECT_EQ(doc.ReadIncomplete(), !c.messages.empty());
    EXPECT_EQ(traverse.m_arrUnit.size(), c.rows);
  }
}

// Every line the program writes is read: every example opens without a word, and so
// does each saved back, with every field book in each levelling mode and a new job;
// a job saved again is the same bytes.
TEST_F(DamagedJobTest, EveryLineOfEveryJobTheProgramWritesIsRead) {
  auto reopensSilently = [this](const std::string& path) {
    msg.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(msg.Texts().empty()) << msg.Texts()[0];
    EXPECT_FALSE(doc.ReadIncomplete());
    EXPECT_FALSE(doc.ReadDamaged());
  };
  for (const auto& entry : fs::directory_iterator(std::string(QUINTAR_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".qvt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    reopensSilently(entry.path().string());
    ASSERT_TRUE(doc.OnSaveDocument(Path("saved.qvt")));
    reopensSilently(Path("saved.qvt"));
    ASSERT_TRUE(doc.OnSaveDocument(Path("again.qvt")));
    EXPECT_TRUE(ReadBytes(Path("again.qvt")) == ReadBytes(Path("saved.qvt")));
  }
  ASSERT_TRUE(doc.OnOpenDocument(std::string(QUINTAR_SOURCE_DIR) + "/examples/field-books.qvt"));
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    records.m_shzh.m_nLevellingMode = mode;
    ASSERT_TRUE(doc.OnSaveDocument(Path("mode.qvt")));
    reopensSilently(Path("mode.qvt"));
    EXPECT_EQ(records.m_shzh.m_nLevellingMode, mode);
  }
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.OnSaveDocument(Path("new.qvt")));
  reopensSilently(Path("new.qvt"));
}

// Each block line of every example damaged once, by a blank typed into it or one bit
// flipped, is named by its number on opening, so that the job is never taken for
// whole.
TEST_F(DamagedJobTest, EveryDamagedBlockLineOfTheExamplesIsNamed) {
  int damaged = 0;
  for (const auto& entry : fs::directory_iterator(std::string(QUINTAR_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".qvt") continue;
    const std::string whole = Example(entry.path().filename().string());
    std::size_t number = 1;
    for (std::size_t at = 0; at < whole.size(); ++number) {
      const std::size_t end = whole.find("\r\n", at);
      const std::string line = whole.substr(at, end - at);
      const std::size_t next = end + 2;
      if (line.size() > 3 && line.front() == '[' && line.back() == ']') {
        // The first character of the name: one byte, or two of GBK.
        const std::size_t first = static_cast<unsigned char>(line[1]) < 0x80 ? 1 : 2;
        std::string typed = line, flipped = line;
        typed.insert(1 + first, " ");
        flipped[1] = static_cast<char>(flipped[1] ^ 1);
        for (const std::string& bad : {typed, flipped}) {
          SCOPED_TRACE(entry.path().filename().string() + ":" + std::to_string(number) + " " + platform::GbkToUtf8(bad));
          WriteBytes(Path("damaged.qvt"), whole.substr(0, at) + bad + whole.substr(end));
          msg.Clear();
          ASSERT_TRUE(doc.OnOpenDocument(Path("damaged.qvt")));
          EXPECT_TRUE(doc.ReadIncomplete());
          const std::string named = "文件第" + std::to_string(number) + "行未读入（“" + platform::GbkToUtf8(bad) + "”）";
          bool found = false;
          for (const std::string& m : msg.Messages()) found |= m.find(named) != std::string::npos;
          EXPECT_TRUE(found) << (msg.Messages().empty() ? "no message" : msg.Messages().back());
          ++damaged;
        }
      }
      at = next;
    }
  }
  EXPECT_EQ(damaged, 2 * 139);
}

// A book holds at most 990 (traverse) or 1000 pages: the others are named on open and
// the first save asks.
TEST_F(DamagedJobTest, PagesBeyondABookAreNamed) {
  std::string pages;
  for (int i = 0; i < 1003; ++i) pages += "第" + std::to_string(i + 1) + "页\r\n";
  WriteBytes(Path("books.qvt"), Gbk("Quintar计算文件\r\n520\r\n----------观测记录----------\r\n[水平角记录]\r\n表格行数:1\r\n"
                                    "[PAGE]\r\n" + pages + "PAGEEND\r\nEND\r\n" + std::string(28, '-') + "\r\n"));
  ASSERT_TRUE(doc.OnOpenDocument(Path("books.qvt")));
  EXPECT_EQ(msg.Messages(), (std::vector<std::string>{"水平角记录有3页未读入（最多可有1000页），保存后将丢失。"}));
  EXPECT_TRUE(doc.ReadIncomplete());
  msg.Clear();
  EXPECT_FALSE(doc.FileSave());  // answered No
  EXPECT_EQ(msg.Texts().size(), 1u);
}

// Rows beyond what a job holds refuse the open: nothing is read in part, and the job
// on screen stays.
TEST_F(DamagedJobTest, RowsBeyondTheCapRefuseTheOpen) {
  const std::size_t rows[] = {traverse::kMaxSectionRows, traverse::kMaxSectionRows + 1};
  for (std::size_t n : rows) {
    SCOPED_TRACE(n);
    traverse.m_arrUnit.resize(2);
    traverse.m_arrUnit[0].name = "K1";
    const std::vector<std::string> before = Job();
    std::string file = "Quintar计算文件\r\n520\r\n----------Pelmor----------\r\n[数据]\r\n";
    for (std::size_t i = 0; i < n; ++i) file += "P" + std::to_string(i) + ",90\r\n";
    WriteBytes(Path("big.qvt"), Gbk(file + "[数据结束]\r\n" + std::string(28, '-') + "\r\n"));
    msg.Clear();
    const bool opened = doc.OnOpenDocument(Path("big.qvt"));
    if (n <= traverse::kMaxSectionRows) {
      ASSERT_TRUE(opened);
      EXPECT_TRUE(msg.Texts().empty());
      EXPECT_EQ(traverse.m_arrUnit.size(), n);
      continue;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(msg.Texts(), (std::vector<std::string>{"无法打开文件“" + Path("big.qvt") + "”。\n平差计算数据有" +
                                                     std::to_string(n) + "行，超过本程序能读入的" +
                                                     std::to_string(traverse::kMaxSectionRows) +
                                                     "行。\n为免丢失数据，文件未打开。"}));
    EXPECT_TRUE(Job() == before);
  }
}

}  // namespace
