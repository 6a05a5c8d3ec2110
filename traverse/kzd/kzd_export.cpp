/*
 * Holds the rules behind the control-point dialog and the text export: loading and saving the
 * export settings in the profile, enabling controls by mode, checking values on OK, and building
 * and writing the export file. BuildKzdExport turns the points into UTF-8 text with "\n" line
 * ends. WriteKzdExport calls it, then turns line ends into CR LF, encodes the text as GBK and
 * writes it atomically; any failing step shows a message and returns false. Accept runs Check
 * before SaveProfile, so only checked values reach the profile. The store chooser writes its path
 * to the profile at once, apart from OK.
 */
#include "traverse/kzd/kzd_export.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/gbk.h"
#include "platform/number.h"
#include "platform/ports.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "survey/format.h"
#include "traverse/kzd/kzd_file.h"

namespace traverse {

namespace {

// Profile keys of the four export settings, all under kKzdProfileSection; LoadProfile and
// SaveProfile must use the same ones.
constexpr const char* kExtKey = "OtherExt";
constexpr const char* kCountKey = "OtherBZdsh";
constexpr const char* kSeparatorKey = "OtherFgFsh";
constexpr const char* kSequenceKey = "OtherDataXl";

// Only spaces are trimmed, not tabs; an empty or all-space text gives "", and "  dat " gives
// "dat".
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// No slash, or a slash only at the front as in "/x.kzd", gives an empty start folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Every dot is dropped, not only a leading one, and then the spaces are trimmed: ". txt" gives
// "txt", "t.x.t" gives "txt".
std::string CleanExtension(const std::string& typed) {
  std::string out;
  for (char c : typed)
    if (c != '.') out += c;
  return Trimmed(out);
}

// kKzdComma and any out-of-range value both fall to the default ",".
std::string SeparatorText(int separator) {
  switch (separator) {
    case kKzdSemicolon: return ";";
    case kKzdBlank: return " ";
    case kKzdTab: return "\t";
    case kKzdLineBreak: return "\n";
    default: return ",";
  }
}

std::string SeparatorName(int separator) {
  // The names are indexed by the KzdSeparator value, so their order must follow the enum; an
  // out-of-range value gets the comma's name.
  static const char* const kNames[] = {"逗号", "分号", "空格", "TAB", "换行"};
  return separator >= 0 && separator <= kKzdLineBreak ? kNames[separator] : kNames[0];
}

std::string KzdNumber(double value) {
  std::string s = survey::FormatNumber(value, 4);
  // A value that rounds to zero from below can come back as "-0.0000"; it is written as "0.0000".
  if (s == "-0.0000") s = "0.0000";
  return s;
}

std::string KzdStoredNumber(double value, bool known, int decimals) {
  // -0.0 compares equal to 0, so this assignment turns it into +0.0 before formatting.
  if (value == 0) value = 0;  // never "-0.0000"
  // Known values are formatted exactly with four decimals. Adjusted values use `decimals` but
  // never fewer than four: 2 gives four decimals, 6 gives six.
  return known ? platform::FormatFixedExact(value, 4) : survey::FormatNumber(value, std::max(4, decimals));
}

void CExportKzdForm::LoadProfile(platform::IProfile& p) {
  kzdPath = p.GetString(kKzdProfileSection, kKzdPathKey, "");
  extension = p.GetString(kKzdProfileSection, kExtKey, "dat");
  countLine = p.GetInt(kKzdProfileSection, kCountKey, 0) != 0;
  separator = p.GetInt(kKzdProfileSection, kSeparatorKey, 0);
  // A stored separator outside 0..4 becomes the comma, so SeparatorText, SeparatorName and the
  // dialog list stay in range.
  if (separator < 0 || separator > kKzdLineBreak) separator = 0;
  sequence = p.GetString(kKzdProfileSection, kSequenceKey, "DM,BM,X,Y,H");
}

void CExportKzdForm::SaveProfile(platform::IProfile& p) const {
  // Only what differs from what the profile gives: a value as the dialog showed it
  // (a default never written, a suffix typed ".txt", a separator out of the list)
  // stays in the profile as it is.
  CExportKzdForm stored;
  // Loading into a default form fills absent keys with their defaults, so a key never written
  // compares equal to its default and stays unwritten.
  stored.LoadProfile(p);
  if (CleanExtension(stored.extension) != extension) p.SetString(kKzdProfileSection, kExtKey, extension);
  if (stored.countLine != countLine) p.SetInt(kKzdProfileSection, kCountKey, countLine ? 1 : 0);
  if (stored.separator != separator) p.SetInt(kKzdProfileSection, kSeparatorKey, separator);
  if (stored.sequence != sequence) p.SetString(kKzdProfileSection, kSequenceKey, sequence);
}

// The store path and its chooser serve the read and store modes, the policy serves only the store
// mode, and the export fields serve only the export mode; any other id, such as the mode buttons,
// stays enabled.
bool CExportKzdForm::IsEnabled(int id) const {
  switch (id) {
    case kIdKzdPath:
    case kIdBrowseKzd: return mode != kKzdExport;
    case kIdPolicy: return mode == kKzdStore;
    case kIdExtension:
    case kIdCountLine:
    case kIdSeparator:
    case kIdExportPath:
    case kIdBrowseOther:
    case kIdSequence:
    case kIdKnownCode:
    case kIdOtherCode: return mode == kKzdExport;
    default: return true;
  }
}

bool CExportKzdForm::BrowseKzdFile() {
  platform::FileOptions o;
  // The chosen store is opened and added to, not replaced, so no overwrite question is asked.
  o.overwritePrompt = false;
  o.defaultSuffix = "kzd";
  o.startFolder = FolderOf(kzdPath);
  auto chosen = platform::Desktop().files->SaveFile("选择控制点数据库文件", "控制点数据文件(*.kzd)", kzdPath, o);
  if (!chosen) return false;
  kzdPath = *chosen;
  // The choice reaches the profile even if the dialog is cancelled afterwards; SaveProfile never
  // writes this key.
  platform::Desktop().profile->SetString(kKzdProfileSection, kKzdPathKey, kzdPath);
  return true;
}

bool CExportKzdForm::BrowseOtherFile() {
  // The cleaned text is kept in the form, so the filter, the default suffix and Check all use the
  // same extension.
  extension = CleanExtension(extension);
  if (extension.empty()) {
    platform::Messages().ShowMessage("请先填写文件后缀名！");
    return false;
  }
  platform::FileOptions o;
  o.overwritePrompt = true;
  o.defaultSuffix = extension;
  o.startFolder = FolderOf(exportPath);
  auto chosen = platform::Desktop().files->SaveFile(
      "输出到其它成图系统文件", "其它成图系统文件(*." + extension + ")", exportPath, o);
  if (!chosen) return false;
  exportPath = *chosen;
  return true;
}

std::string CExportKzdForm::Check() {
  // Check also changes the form: the extension keeps its cleaned value even when messages are
  // returned.
  extension = CleanExtension(extension);
  std::string messages;
  if (mode != kKzdExport) {
    if (kzdPath.find(".kzd") == std::string::npos) messages += "文件路径不正确\n";
  } else {
    if (extension.empty()) messages += "文件后缀名不能为空\n";
    // With an empty extension, find("") returns 0, so only the empty-extension message appears,
    // not this one.
    if (exportPath.find(extension) == std::string::npos) messages += "文件路径不正确\n";
    if (Trimmed(sequence).empty()) {
      messages += "数据序列不能为空\n";
    } else {
      // An item the export does not know would write nothing, so a sequence typed
      // with full-width commas ("DM，X，Y") would give empty lines reported as done.
      std::vector<std::string> items;
      // Empty items, as in "DM,,X", pass here and later write nothing; only the first unknown item
      // is reported.
      survey::SplitText(sequence, items, ',');
      for (const std::string& item : items)
        if (!item.empty() && item != "DM" && item != "BM" && item != "X" && item != "Y" && item != "H") {
          messages += "数据序列中的“" + item + "”不是可输出的项（DM、BM、X、Y、H）\n";
          break;
        }
    }
  }
  return messages;
}

bool CExportKzdForm::Accept() {
  // All gathered messages are shown in a single box; the profile is written only when there are
  // none.
  const std::string messages = Check();
  if (!messages.empty()) {
    platform::Messages().ShowMessage(messages);
    return false;
  }
  SaveProfile(*platform::Desktop().profile);
  return true;
}

KzdExportResult BuildKzdExport(const CExportKzdForm& form, const std::vector<KzdExportPoint>& points) {
  KzdExportResult result;
  std::vector<std::string> items;
  survey::SplitText(form.sequence, items, ',');
  const std::string sep = SeparatorText(form.separator);
  // A text holding the separator (or a line break) would split its record.
  auto splits = [&sep](const std::string& s) {
    return s.find(sep) != std::string::npos || s.find('\n') != std::string::npos ||
           s.find('\r') != std::string::npos;
  };
  // Names and codes are checked for the separator only when the sequence outputs them.
  bool usesName = false, usesCode = false;
  for (const auto& item : items) {
    usesName |= item == "DM";
    usesCode |= item == "BM";
  }
  if (usesCode) {
    // Both codes are checked before any point, so a refusal does not depend on which points the
    // job has; the result then has no text.
    for (const std::string* code : {&form.knownCode, &form.otherCode})
      if (splits(*code)) {
        result.refused = survey::Format("编码“%s”含有分隔符（%s），无法输出！", *code, SeparatorName(form.separator));
        return result;
      }
  }

  std::string body;
  std::unordered_set<std::string> written;
  for (const KzdExportPoint& p : points) {
    // The first point of a name is written, and later points of that name are dropped even when
    // their coordinates differ.
    if (!written.insert(p.name).second) continue;  // the same point again
    if (usesName && splits(p.name)) {
      // The refusal returns with the text still empty, though records may already count earlier
      // points.
      result.refused = survey::Format("点名“%s”含有分隔符（%s），无法输出！", p.name, SeparatorName(form.separator));
      return result;
    }
    std::string record;
    bool first = true;
    for (const auto& item : items) {
      std::string text;
      if (item == "DM") text = p.name;
      else if (item == "BM") text = p.knownPlane ? form.knownCode : form.otherCode;
      else if (item == "X") text = KzdNumber(p.x);
      else if (item == "Y") text = KzdNumber(p.y);
      else if (item == "H") text = p.hasHeight ? KzdNumber(p.h) : "0.0000";
      else continue;  // an unknown item gives neither text nor separator
      // The separator goes before every item but the first, so there is no trailing one. A known
      // point P1 with code "K", x 1.5, y 2 and no height, under "DM,BM,X,Y,H" with commas, gives
      // "P1,K,1.5000,2.0000,0.0000".
      if (!first) record += sep;
      record += text;
      first = false;
    }
    body += record;
    body += '\n';
    ++result.records;
  }
  // The count line comes first and holds the number of records actually written, after duplicates
  // are dropped.
  if (form.countLine) result.text = survey::Format("%d\n", result.records);
  result.text += body;
  return result;
}

bool WriteKzdExport(const CExportKzdForm& form, const std::vector<KzdExportPoint>& points) {
  const KzdExportResult r = BuildKzdExport(form, points);
  if (!r.refused.empty()) {
    platform::Messages().ShowMessage(r.refused);
    return false;
  }
  // Only points with plane coordinates are exported; a levelling job has none.
  if (r.records == 0) {
    platform::Messages().ShowMessage("没有可输出的点：只有平面坐标的点才输出到其它成图系统，本次计算没有平面坐标成果。");
    return false;
  }
  std::string crlf;
  // The extra sixteenth is room for the '\r' bytes added below.
  crlf.reserve(r.text.size() + r.text.size() / 16);
  for (char c : r.text) {
    // Each "\n" becomes CR LF, including the separators when the separator is the line break.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::size_t bad = 0;
  auto gbk = platform::Utf8ToGbk(crlf, &bad);
  // The message names the first character that GBK cannot hold.
  if (!gbk) {
    platform::Messages().ShowMessage(
        survey::Format("含有GBK无法保存的字符“%s”，无法输出！", platform::FirstNonGbkChar(crlf)));
    return false;
  }
  std::string why;
  // On failure `why` carries the reason, shown with the path as an error.
  if (!platform::WriteFileAtomic(form.exportPath, *gbk, &why)) {
    platform::Messages().ShowMessage(survey::Format("无法写入文件“%s”：\n%s", form.exportPath, why),
                                     platform::MsgIcon::Error);
    return false;
  }
  return true;
}

}  // namespace traverse
