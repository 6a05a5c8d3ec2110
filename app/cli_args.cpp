#include "app/cli_args.h"

#include <initializer_list>

#include "app/version.h"

namespace app::cli {
namespace {

struct Switch {
  const char* name;
  bool takesValue;
};
constexpr Switch kSwitches[] = {{"--compute", true}, {"--table", true},        {"--format", true},
                                {"--output", true},  {"--list-tables", false}, {"--help", false},
                                {"--version", false}};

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
  for (const std::string& a : args) {
    const std::string name = a.substr(0, a.find('='));
    if (Find(name) || a == "-h") ours = true;
  }
  if (!ours) return Options{};

  Options o;
  bool help = false, version = false;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h") {
      help = true;
      continue;
    }
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const Switch* s = a.rfind("--", 0) == 0 ? Find(name) : nullptr;
    if (!s) {
      if (a.rfind("-", 0) == 0 && a != kStdout) return Usage("不认识的选项“" + a + "”。");
      return Usage("多余的参数“" + a + "”。");
    }
    for (const std::string& n : seen)
      if (n == name) return Usage("选项“" + name + "”只能给一次。");
    seen.push_back(name);
    std::string value;
    if (s->takesValue) {
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) return Usage("选项“" + name + "”缺少取值。");
        value = args[++i];
      }
      if (value.empty()) return Usage("选项“" + name + "”的取值为空。");
    } else if (eq != std::string::npos) {
      return Usage("选项“" + name + "”不带取值。");
    }
    if (name == "--help") help = true;
    else if (name == "--version") version = true;
    else if (name == "--list-tables") o.listTables = true;
    else if (name == "--compute") o.job = value;
    else if (name == "--table") o.table = value;
    else if (name == "--output") o.output = value;
    else if (name == "--format") {
      o.format = ParseFormat(value);
      if (o.format == Format::None) return Usage("不认识的输出格式“" + value + "”，可用 txt、csv、xlsx、odt、dxf。");
    }
  }
  if (help) {
    o.mode = Options::Mode::Help;
    return o;
  }
  if (version) {
    o.mode = Options::Mode::Version;
    return o;
  }
  if (o.job.empty()) return Usage("缺少“--compute 作业文件”。");
  if (o.listTables) {
    if (!o.table.empty() || !o.output.empty() || o.format != Format::None)
      return Usage("“--list-tables”不能与“--table”、“--format”、“--output”同用。");
  } else {
    if (o.table.empty()) return Usage("缺少“--table 表格名称”（或用“--list-tables”列出表格）。");
    if (o.format == Format::None) return Usage("缺少“--format 输出格式”。");
    if (o.output.empty()) return Usage("缺少“--output 输出文件”。");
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
         "      计算后列出作业的全部成果表格：名称和代码，每行一个。\n"
         "\n"
         "选项：\n"
         "  --table 表格      导航栏中的表格名称（如“平差成果表”、“高斯投影正算”）或其代码\n"
         "                    （如 CHENGGUO、XYZTOBLH）；all 表示作业的全部成果表格\n"
         "  --format 格式     txt  文本表格（同“文本”按钮的表格格式）\n"
         "                    csv  CSV 文件（同“文本”按钮的 CSV 格式）\n"
         "                    xlsx EXCEL 工作簿（同“EXCEL”按钮）\n"
         "                    odt  WORD 文档（同“WORD”按钮）\n"
         "                    dxf  CAD 图形（同“CAD”按钮）\n"
         "  --output 输出     输出文件；txt 和 csv 可用 - 输出到标准输出（UTF-8 编码，行尾同文件）。\n"
         "                    --table all 时：xlsx 为一个工作簿（每个表格一页），\n"
         "                    其它格式为一个文件夹，每个表格一个文件，以表格名称命名。\n"
         "  --list-tables     列出表格\n"
         "  --help, -h        显示本说明\n"
         "  --version         显示版本\n"
         "\n"
         "所有提示信息写到标准错误输出。需要回答的问题一律按不改动任何文件的方式回答并注明。\n"
         "\n"
         "退出状态：0 已计算并输出；1 作业被拒绝或未完整读入、计算中止或输出失败；\n"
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

std::string TableFileName(const std::string& tableName, Format f) {
  std::string name;
  for (char c : tableName) {
    const bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                     c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    name += bad ? '_' : c;
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name + "." + FormatSuffix(f);
}

}  // namespace app::cli
