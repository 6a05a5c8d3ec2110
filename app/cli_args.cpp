/*
 * Turns the program's arguments into Options, holds the help and version texts, and derives table
 * file names and terminal text for the compute mode. ParseArguments first scans for any known
 * switch before "--"; with none it returns the default Options, leaving the window mode. Otherwise
 * every argument must be a known switch, given once, with its value after "=" or in the next
 * argument. Help wins over Version, and both win over the checks of a Compute run. TableFileStem
 * serves both TableFileName and UniqueTableFileStems, so one table and "--table all" name files
 * alike.
 */
#include "app/cli_args.h"

#include <cstdio>
#include <initializer_list>

#include "app/version.h"
#include "platform/gbk.h"

namespace app::cli {
namespace {

// takesValue means the switch needs a non-empty value, either as "--name=value" or as the next
// argument.
struct Switch {
  const char* name;
  bool takesValue;
};
constexpr Switch kSwitches[] = {{"--compute", true}, {"--table", true},        {"--format", true},
                                {"--output", true},  {"--list-tables", false}, {"--help", false},
                                {"--version", false}};

// Exact match against kSwitches; returns null for anything else, including "-h", which the parser
// checks separately.
const Switch* Find(const std::string& name) {
  for (const Switch& s : kSwitches)
    if (name == s.name) return &s;
  return nullptr;
}

Format ParseFormat(const std::string& text) {
  if (text == "txt") return Format::Txt;
  if (text == "csv") return Format::Csv;
  if (text == "xlsx") return Format::Xlsx;
  if (text == "odt") return Format::Odt;
  if (text == "dxf") return Format::Dxf;
  return Format::None;
}

// Only the bytes 'A' to 'Z' change, so the bytes of a multibyte UTF-8 character pass through
// unchanged.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "--" ends the options: what follows is no option, whatever it looks like.
constexpr const char* kEndOfOptions = "--";

Options Usage(std::string why) {
  Options o;
  o.mode = Options::Mode::Usage;
  o.error = std::move(why);
  return o;
}

}  // namespace

Options ParseArguments(const std::vector<std::string>& args) {
  // The mode starts with any of its switches; anything else is the window's.
  bool ours = false;
  // For example {"job.qvt"} finds no switch and stays in window mode, while {"--table=x"} matches
  // "--table" once the name is cut at "=".
  for (const std::string& a : args) {
    if (a == kEndOfOptions) break;
    const std::string name = a.substr(0, a.find('='));
    if (Find(name) || a == "-h") ours = true;
  }
  if (!ours) return Options{};

  Options o;
  bool help = false, version = false;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kEndOfOptions) {
      // The mode takes no operands: anything after it is one too many.
      if (i + 1 < args.size()) return Usage("多余的参数“" + args[i + 1] + "”。");
      break;
    }
    if (a == "-h") {
      help = true;
      continue;
    }
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    // Only arguments starting with "--" are looked up, so "-table" is reported as an unknown
    // option, not taken as "--table".
    const Switch* s = a.rfind("--", 0) == 0 ? Find(name) : nullptr;
    if (!s) {
      // A lone "-" and a bare word are both extra arguments; any other word starting with a dash
      // is an unknown option.
      if (a.rfind("-", 0) == 0 && a != kStdout) return Usage("不认识的选项“" + a + "”。");
      return Usage("多余的参数“" + a + "”。");
    }
    // A repeated switch is refused even when its value is the same, since seen holds names only.
    for (const std::string& n : seen)
      if (n == name) return Usage("选项“" + name + "”只能给一次。");
    seen.push_back(name);
    std::string value;
    if (s->takesValue) {
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) return Usage("选项“" + name + "”缺少取值。");
        // The next argument is taken as the value whatever it looks like, so "--output -" selects
        // standard output and "--table --help" names a table.
        value = args[++i];
      }
      // Both "--output=" and an empty next argument are refused here.
      if (value.empty()) return Usage("选项“" + name + "”的取值为空。");
    } else if (eq != std::string::npos) {
      return Usage("选项“" + name + "”不带取值。");
    }
    if (name == "--help") help = true;
    else if (name == "--version") version = true;
    else if (name == "--list-tables") o.listTables = true;
    else if (name == "--compute") o.job = value;
    else if (name == "--table") o.table = LowerAscii(value) == app::cli::kAllTables ? std::string(app::cli::kAllTables) : value;
    else if (name == "--output") o.output = value;
    else if (name == "--format") {
      o.format = ParseFormat(value);
      if (o.format == Format::None) return Usage("不认识的输出格式“" + value + "”，可用 txt、csv、xlsx、odt、dxf。");
    }
  }
  // Reached only when every argument parsed, so "--help --table x" shows help without needing
  // "--compute", but "--help --bogus" is still a usage error.
  if (help) {
    o.mode = Options::Mode::Help;
    return o;
  }
  if (version) {
    o.mode = Options::Mode::Version;
    return o;
  }
  if (o.job.empty()) return Usage("缺少“--compute 作业文件”。");
  // Listing writes no table, so the switches that choose and place one are refused alongside it.
  if (o.listTables) {
    if (!o.table.empty() || !o.output.empty() || o.format != Format::None)
      return Usage("“--list-tables”不能与“--table”、“--format”、“--output”同用。");
  } else {
    if (o.table.empty()) return Usage("缺少“--table 表格名称”（或用“--list-tables”列出表格）。");
    if (o.format == Format::None) return Usage("缺少“--format 输出格式”。");
    if (o.output.empty()) return Usage("缺少“--output 输出文件”。");
    // Only txt and csv may go to "-"; for example "--format xlsx --output -" is a usage error.
    if (o.output == kStdout && !IsTextFormat(o.format))
      return Usage(std::string("“") + FormatSuffix(o.format) + "”格式只能输出到文件，不能输出到标准输出。");
  }
  o.mode = Options::Mode::Compute;
  return o;
}

std::string HelpText() {
  return "用法：\n"
         "  quintar [作业文件.qvt]\n"
         "      打开程序窗口（可同时打开作业）。\n"
         "  quintar --compute 作业文件.qvt --table 表格 --format 格式 --output 输出\n"
         "      不开窗口：打开作业，按作业的计算方案计算（有观测记录时也计算手簿和外业成果），\n"
         "      把指定的成果表格经表格的输出功能写出。作业文件不被改动。\n"
         "  quintar --compute 作业文件.qvt --list-tables\n"
         "      计算后列出作业的全部成果表格：名称和代码，每行一个，以制表符分隔；\n"
         "      “--table all”写出的文件名与表格名称不同时，第三列为该文件名（不含后缀）。\n"
         "\n"
         "选项：\n"
         "  --table 表格      导航栏中的表格名称（如“平差成果表”、“高斯投影正算”）或其代码\n"
         "                    （如 CHENGGUO、XYZTOBLH，大小写均可）；all（大小写均可）表示作业的\n"
         "                    全部成果表格\n"
         "  --format 格式     txt  文本表格（同“文本”按钮的表格格式）\n"
         "                    csv  CSV 文件（同“文本”按钮的 CSV 格式）\n"
         "                    xlsx EXCEL 工作簿（同“EXCEL”按钮）\n"
         "                    odt  WORD 文档（同“WORD”按钮）\n"
         "                    dxf  CAD 图形（同“CAD”按钮；观测记录和外业成果没有CAD输出）\n"
         "  --output 输出     输出文件；txt 和 csv 可用 - 输出到标准输出（UTF-8 编码，行尾同文件）。\n"
         "                    已有的输出文件整个替换：先写完，再原子地换上，不追加、不保留其中\n"
         "                    原有的内容（工作簿中原有的工作表也不保留）。设备（如 /dev/null）\n"
         "                    照写不替换。\n"
         "                    --table all 时：xlsx 为一个工作簿（每个表格一页），\n"
         "                    其它格式为一个文件夹，每个表格一个文件，以表格名称命名；\n"
         "                    名称相同（大小写或不能用于文件名的字符之外）的，后者依次加“(2)”、“(3)”……\n"
         "                    没有所选格式输出的表格跳过，并在一行中列出。\n"
         "  --list-tables     列出表格\n"
         "  --help, -h        显示本说明\n"
         "  --version         显示版本\n"
         "  --                选项到此结束\n"
         "\n"
         "所有提示信息写到标准错误输出（UTF-8；文件名中不是 UTF-8 的字节写作 \\xNN）。\n"
         "运行中需要回答的问题不询问，按不改动作业文件和用户设置的方式回答，并注明所作的回答。\n"
         "\n"
         "退出状态：0 已计算并输出；1 作业被拒绝或未完整读入、计算中止、所指定的表格没有内容\n"
         "或没有所选格式的输出、作业中没有可输出的成果表格，或输出失败；\n"
         "2 命令行用法错误（输出就是作业文件时也是）。\n";
}

std::string VersionText() { return ProductTitle() + "\n"; }

const char* FormatSuffix(Format f) {
  switch (f) {
    case Format::Txt: return "txt";
    case Format::Csv: return "csv";
    case Format::Xlsx: return "xlsx";
    case Format::Odt: return "odt";
    case Format::Dxf: return "dxf";
    case Format::None: break;
  }
  return "";
}

bool IsTextFormat(Format f) { return f == Format::Txt || f == Format::Csv; }

namespace {

// A file name holds at most 255 bytes; the rest is left for "(k)" and the suffix.
constexpr std::size_t kStemBytes = 200;

// Every byte that is a separator, a reserved character or below 0x20 becomes '_', so "a/b:c" gives
// "a_b_c".
std::string TableFileStem(const std::string& tableName) {
  std::string name;
  for (char c : tableName) {
    const bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                     c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    name += bad ? '_' : c;
  }
  if (name.size() > kStemBytes) {
    std::size_t end = 0;
    // Advances one character at a time by platform::Utf8CharLen and stops before the character
    // that would pass kStemBytes, so the cut falls between characters as that function counts
    // them.
    for (std::size_t n; end < name.size() && end + (n = platform::Utf8CharLen(name, end)) <= kStemBytes;) end += n;
    name.resize(end);
  }
  // "", "." and ".." become "_", "_." and "_..", so a stem never names the folder itself or its
  // parent.
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

}  // namespace

std::string TableFileName(const std::string& tableName, Format f) {
  return TableFileStem(tableName) + "." + FormatSuffix(f);
}

std::vector<std::string> UniqueTableFileStems(const std::vector<std::string>& tableNames) {
  std::vector<std::string> stems, taken;
  for (const std::string& table : tableNames) {
    const std::string base = TableFileStem(table);
    std::string stem = base;
    // taken holds lowercase stems, and the candidate is lowercased before each comparison.
    auto isTaken = [&](const std::string& s) {
      for (const std::string& t : taken)
        if (t == LowerAscii(s)) return true;
      return false;
    };
    // For example the names "A", "a", "A(2)" give "A", "a(2)", then "A(2)(2)", because "a(2)" was
    // already taken by the second table.
    for (int k = 2; isTaken(stem); ++k) stem = base + "(" + std::to_string(k) + ")";
    taken.push_back(LowerAscii(stem));
    stems.push_back(stem);
  }
  return stems;
}

// A path is quoted whole up to this many characters, then by its beginning and its
// end (the file's own name).
constexpr std::size_t kPathChars = 80;

// Quoted texts are shortened first, so the escaping below also covers the shortened text.
std::string ForTerminal(const std::string& message) {
  const std::string text = platform::ShortenQuotes(message, 40, kPathChars);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The CR of a CR LF pair is dropped; a lone CR falls through and becomes \x0D.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    const std::size_t n = platform::Utf8ValidCharLen(text, i);
    // Kept as they are: characters that platform::Utf8ValidCharLen measures as longer than one
    // byte, printable ASCII, newline and tab.
    if (n > 1 || (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t') {
      out.append(text, i, n);
      i += n;
      continue;
    }
    // Five bytes hold "\x", two hex digits and the terminator.
    char esc[5];
    std::snprintf(esc, sizeof esc, "\\x%02X", c);
    out += esc;
    ++i;
  }
  return out;
}

}  // namespace app::cli
