/*
 * Turns the version-information document into a VersionInfo and builds the update dialog's texts
 * from it and from download results, without any network access. ParseVersionInfo splits and
 * normalizes the document, and ParseSize is the single size reader behind IsVerifiable,
 * FormatFileSize and, through FormatFileSize, NoSpaceMessage. IsVerifiable's hex check depends on
 * ParseVersionInfo having already lowercased the digest. None of the functions keep state between
 * calls.
 */
#include "app/update.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "app/version.h"
#include "platform/number.h"

namespace app {

std::string DefaultUpdateInfoUrl() { return std::string(kWebsiteUrl) + "update/version.txt"; }

namespace {

// Spaces and tabs go at both ends, but a CR only at the end, which is what a CR LF line leaves
// after splitting on LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

VersionInfo ParseVersionInfo(std::string_view text) {
  VersionInfo info;
  // Capping before parsing reads an oversized reply only up to kMaxVersionInfoBytes; a line cut at
  // the cap keeps its leading part.
  if (text.size() > kMaxVersionInfoBytes) text = text.substr(0, kMaxVersionInfoBytes);
  // A byte-order mark from an editor is not part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool importanceSeen = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no LF left, the last line is taken and text is emptied, which ends the loop; a blank
    // line has no '=' and is skipped.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Only the first '=' splits, so a value such as a URL with a query "a=b" keeps its own '='.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(Trim(line.substr(0, eq)));
    // Keys match regardless of case ("SHA256" is "sha256"); a repeated single-valued key
    // overwrites the earlier one.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value(Trim(line.substr(eq + 1)));
    if (key == "version") info.version = value;
    else if (key == "size") info.size = value;
    else if (key == "date") info.date = value;
    else if (key == "url") info.url = value;
    else if (key == "sha256") {
      // The digest is lowercased so that an upper-case digest still passes IsVerifiable's check
      // for 0-9 and a-f.
      std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
      info.sha256 = value;
    } else if (key == "importance") {
      info.importance = value;
      importanceSeen = true;
    } else if (key == "notes") {
      // Each notes line is appended: "notes=a" then "notes=b" gives "a\r\nb".
      if (!info.notes.empty()) info.notes += "\r\n";
      info.notes += value;
    }
  }
  // "importance=" with nothing after it also falls back to "0", not an empty string.
  if (!importanceSeen || info.importance.empty()) info.importance = "0";
  return info;
}

std::int64_t ParseSize(std::string_view size) {
  size = Trim(size);
  // At most 15 digits keeps n*10 within int64 (10^15 is far below 9.2e18); "0" returns -1 like a
  // non-number.
  if (size.empty() || size.size() > 15) return -1;
  std::int64_t n = 0;
  for (char c : size) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? n : -1;
}

bool IsVerifiable(const VersionInfo& info) {
  if (ParseSize(info.size) <= 0 || info.sha256.size() != 64) return false;
  return std::all_of(info.sha256.begin(), info.sha256.end(),
                     [](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

std::string FormatFileSize(std::string_view size) {
  std::int64_t n = ParseSize(size);
  if (n <= 0) return std::string(size);
  char buf[64];
  // Units are binary: 1536 gives "1.5 KB", 1048576 gives "1.0 MB"; below 1024 the byte count is
  // shown.
  if (n >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", double(n) / (1024.0 * 1024.0));
  else if (n >= 1024) std::snprintf(buf, sizeof buf, "%.1f KB", double(n) / 1024.0);
  else std::snprintf(buf, sizeof buf, "%lld 字节", static_cast<long long>(n));
  return buf;
}

bool IsNewerVersion(std::string_view current, std::string_view latest) {
  // Versions compare as single integers, so "10" is newer than "9", unlike a text comparison.
  return platform::ParseInt(current) < platform::ParseInt(latest);
}

std::string NewVersionMessage(std::string_view importance, std::string_view notes) {
  int level = platform::ParseInt(importance);
  // 10 and above gets the must-upgrade line, 5 to 9 the upgrade-now line, anything lower the plain
  // line.
  std::string msg = level >= 10  ? "检测到重要更新，必须升级软件。\r\n"
                    : level >= 5 ? "检测到重要更新，请立即升级软件。\r\n"
                                 : "检测到新版本，请升级软件。\r\n";
  msg += "软件最近更新：";
  msg += notes;
  return msg;
}

std::string DownloadProgressText(std::int64_t bytes, std::int64_t elapsedMs) {
  // A zero or negative time counts as 10 ms to avoid dividing by zero: 20480 bytes then reads as
  // 2000.0 KB/s.
  if (elapsedMs <= 0) elapsedMs = 10;
  double speed = double(bytes) / (double(elapsedMs) / 1000.0) / 1024.0;
  char buf[96];
  std::snprintf(buf, sizeof buf, "已下载:%lldKB 速度:%1.1fKB/s", static_cast<long long>(bytes / 1024), speed);
  return buf;
}

int DownloadPercent(std::int64_t bytes, std::int64_t total) {
  if (total <= 0) return -1;
  if (bytes <= 0) return 0;
  // The result is truncated: 512 of 2048 gives 25, 1999 of 2000 gives 99; more than total clamps
  // to 100.
  if (bytes >= total) return 100;
  // Wide enough for any 64-bit count: bytes * 100 never overflows.
  return static_cast<int>(static_cast<__int128>(bytes) * 100 / total);
}

std::string DownloadFailureMessage(int code) {
  const char* prefix = "";
  // Codes without a case here, kDownloadOffline among them, get only the checklist;
  // kDownloadNotVerified returns its own text without it.
  switch (code) {
    case kDownloadConnectFailed: prefix = "连接网络失败，"; break;
    case kDownloadServerRefused: prefix = "连接网络文件失败，"; break;
    case kDownloadSaveFailed: prefix = "保存文件到本地失败，"; break;
    case kDownloadReadFailed: prefix = "读取网络文件失败，"; break;
    case kDownloadTooSlow: prefix = "网络传输过慢，下载已中止，"; break;
    case kDownloadNotVerified:
      return "校验升级文件失败，下载的文件与服务器公布的长度或SHA-256校验值不符，已删除。\r\n"
             "请稍后重新检测并下载，仍然失败时请联系软件作者。";
    default: break;
  }
  return std::string(prefix) +
         "请检查：\r\n1、网络是否连接，防火墙是否禁止本软件访问网络；\r\n2、本地文件夹属性是否可写入，不能在光盘上运行升级；\r\n3、其它故障请联系软件作者。";
}

std::string NoSpaceMessage(const std::string& folder, std::int64_t needed, std::int64_t available) {
  // A non-positive available size is written as "0 字节" because FormatFileSize would echo "0" or
  // "-5" unchanged.
  return "磁盘空间不足：升级文件有" + FormatFileSize(std::to_string(needed)) + "，而" + folder + "只剩" +
         (available > 0 ? FormatFileSize(std::to_string(available)) : std::string("0 字节")) +
         "。\r\n请清理磁盘后重新下载。";
}

std::string InsecureAddressMessage(const std::string& url) {
  return "升级地址必须以https://开头，已拒绝：\r\n" + url +
         "\r\n请改正配置中的升级地址（settings/UpdateUrl），或删除该项以使用默认地址。";
}

std::string UntrustedCertificateMessage(const std::string& url, const std::string& fault) {
  return "服务器的证书不受信任（" + fault + "），已拒绝连接：\r\n" + url +
         "\r\n请检查本机的日期和时间是否正确；仍然如此时可能有人冒充升级服务器，请联系软件作者。";
}

std::string InsecureRedirectMessage(const std::string& url) {
  return "服务器要求转到不安全的地址（不是https://），已拒绝：\r\n" + url +
         "\r\n升级只从https://的升级服务器进行，请联系软件作者。";
}

namespace {

// A path as a shell command line takes it: bare when nothing in it is special,
// else in single quotes (a name like "quintar(1).deb" included).
std::string ShellWord(const std::string& path) {
  // Bytes of 0x80 and above count as plain, so UTF-8 names stay unquoted; an empty path is quoted
  // as ''.
  const bool bare = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return c >= 0x80 || std::isalnum(c) || std::string_view("/._+-,:@%=").find(char(c)) != std::string_view::npos;
  });
  if (bare) return path;
  std::string out = "'";
  // A quote closes, is escaped and reopens: it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool IsDebianPackage(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // The extension is compared case-insensitively, so "A.DEB" matches.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".deb";
}

}  // namespace

std::string DownloadSavedMessage(const std::string& path) {
  std::string msg = "升级文件已下载并通过校验，保存在：\r\n" + path + "\r\n本软件不会自动安装。请保存工作、退出本软件后";
  // Only a .deb file gets the apt command line; other files get the general install instruction.
  if (!IsDebianPackage(path)) return msg + "安装该文件完成升级。";
  return msg + "在终端中执行\r\nsudo apt install " + ShellWord(path) +
         "\r\n或用软件安装程序打开该文件完成升级。";
}

std::string VersionInfoTooLargeMessage(const std::string& url) {
  return "检测更新失败：服务器发来的内容大于版本信息文件的上限" + std::to_string(kMaxVersionInfoBytes) +
         "字节，未读取，服务器发来的不是版本信息文件：\r\n" + url +
         "\r\n请检查配置中的升级地址（settings/UpdateUrl），仍然如此时请联系软件作者。";
}

}  // namespace app
