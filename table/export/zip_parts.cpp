/*
 * Reads a zip archive held in a string into named parts, and builds a new archive into a string,
 * both through libzip sources over memory. ReadZip opens a read-only buffer source, checks each
 * entry's stat and reads the entry whole into a ZipPart. MakeZip opens an empty buffer source in
 * truncate mode and adds each part from one of three sources: an entry of another open archive
 * copied still compressed, a piece callback served by PieceSource and ReadPieces, or the part's
 * own data. It then closes the archive and reads the finished bytes back out of the kept source.
 * Every PieceSource and every part's data must outlive zip_close, because libzip pulls the data
 * only then.
 */
#include "table/export/zip_parts.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include <cstdio>
#include <ctime>

#include "platform/progress.h"

namespace table {

namespace {

// A part whose data a callback makes while libzip packs it: only one piece at a time
// stands in memory.
struct PieceSource {
  // The error record lives with the source so that ZIP_SOURCE_ERROR can report what the last
  // failing command set. Copying is deleted because the zip_error_t is set up and torn down once
  // per object, and libzip keeps a pointer to the object as its callback state.
  PieceSource() { zip_error_init(&error); }
  ~PieceSource() { zip_error_fini(&error); }
  PieceSource(const PieceSource&) = delete;
  PieceSource& operator=(const PieceSource&) = delete;
  // Points at the part's pieces function inside the caller's ZipPart, which stays alive for the
  // whole MakeZip call.
  const std::function<bool(std::string&)>* next = nullptr;
  std::string buffer;
  // Read offset into buffer: bytes before it have already been handed to libzip. end is set once
  // the callback returns false.
  std::size_t at = 0;
  bool end = false;
  zip_error_t error;
};

// On READ, pieces are requested until at least len unread bytes are buffered or the callback is
// done, and the consumed prefix is erased first. Example: len 8, buffer "abcdef" with at 4 leaves
// 2 unread; the buffer is cut to "ef", a piece "ghijkl" is appended, 8 bytes are ready and all 8
// are copied. Fewer than len bytes come back only after the end, and 0 once the buffer is drained.
zip_int64_t ReadPieces(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* p = static_cast<PieceSource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      p->buffer.clear();
      p->at = 0;
      p->end = false;
      return 0;
    case ZIP_SOURCE_READ: {
      while (p->buffer.size() - p->at < len && !p->end) {
        p->buffer.erase(0, p->at);
        p->at = 0;
        if (!(*p->next)(p->buffer)) p->end = true;
        // Cancellation is checked after each piece, so a long export stops within one piece and
        // libzip fails with the error recorded here.
        if (platform::ProgressCancelled()) {
#ifdef ZIP_ER_CANCELLED
          zip_error_set(&p->error, ZIP_ER_CANCELLED, 0);
#else
          zip_error_set(&p->error, ZIP_ER_INTERNAL, 0);
#endif
          return -1;
        }
      }
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), p->buffer.size() - p->at);
      std::copy_n(p->buffer.data() + p->at, n, static_cast<char*>(data));
      p->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      // Assigning a fresh string releases the buffer's memory, not just its contents.
      p->buffer = std::string();
      return 0;
    // Only a modification time (now) is reported. Size and checksum stay unknown, so libzip learns
    // them by reading.
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->mtime = std::time(nullptr);
      st->valid |= ZIP_STAT_MTIME;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&p->error, data, len);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      // No SEEK or TELL is offered, so libzip must read the source once, front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

// Returns the entries in archive order. Any failure discards the archive and returns nullopt with
// the reason in *error, when error is given.
std::optional<std::vector<ZipPart>> ReadZip(const std::string& bytes, std::string* error, std::size_t maxPart) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<ZipPart>> {
    if (error) *error = why;
    return std::nullopt;
  };
  zip_error_t ze;
  zip_error_init(&ze);
  // The buffer source borrows `bytes` (freep 0). Every path discards za before returning, so the
  // borrowed string outlives the source.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  if (!src) {
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return fail("不能读取压缩包（" + why + "）。");
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
  if (!za) {
    // On a failed open the source is still ours to free. After a successful open za owns it, so
    // later failures only call zip_discard.
    zip_source_free(src);
    zip_error_fini(&ze);
    return fail("文件不是有效的压缩包。");
  }
  zip_error_fini(&ze);
  std::vector<ZipPart> parts;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
      zip_discard(za);
      return fail("压缩包的目录已损坏。");
    }
    // Checked before the resize, so a directory claiming a huge size cannot make us allocate it.
    // The default limit is 256 MiB.
    if (st.size > maxPart) {
      zip_discard(za);
      return fail(std::string("压缩包中的“") + st.name + "”过大。");
    }
    ZipPart p;
    p.name = st.name;
    // stored is true only when the method is known and is STORE, so a rewrite keeps such a part
    // uncompressed.
    p.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    p.data.resize(static_cast<std::size_t>(st.size));
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    const zip_int64_t got = f ? zip_fread(f, p.data.data(), p.data.size()) : -1;
    if (f) zip_fclose(f);
    // A short read counts as damage, just like a read error.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
      zip_discard(za);
      return fail(std::string("压缩包中的“") + p.name + "”已损坏。");
    }
    parts.push_back(std::move(p));
  }
  zip_discard(za);
  return parts;
}

std::optional<std::string> MakeZip(const std::vector<ZipPart>& parts, std::string* error) {
  zip_error_t ze;
  zip_error_init(&ze);
  auto fail = [&](const std::string& what) -> std::optional<std::string> {
    if (error) *error = "不能建立文档（" + what + "）。";
    zip_error_fini(&ze);
    return std::nullopt;
  };
  // zip_source_keep adds a reference so that src survives zip_close, which releases the archive's
  // own reference. The bytes are then read out of src before the last free.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!src) return fail(zip_error_strerror(&ze));
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &ze);
  if (!za) {
    zip_source_free(src);
    return fail(zip_error_strerror(&ze));
  }
  // Owns each PieceSource until return; libzip reads from them during zip_close, not during
  // zip_file_add.
  std::vector<std::unique_ptr<PieceSource>> streams;
  for (const ZipPart& part : parts) {
    zip_source_t* s;
    zip_int32_t method = part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (part.from) {
      zip_stat_t st;
      zip_stat_init(&st);
      // A copied entry keeps the method it has in the source archive, because its data stay
      // compressed that way. The part's stored flag has no effect here.
      if (zip_stat_index(part.from, part.index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD))
        method = static_cast<zip_int32_t>(st.comp_method);
      // ZIP_FL_COMPRESSED copies the raw compressed bytes, from start 0 with length -1 meaning to
      // the end.
      s = zip_source_zip(za, part.from, part.index, ZIP_FL_COMPRESSED, 0, -1);
    } else if (part.pieces) {
      streams.push_back(std::make_unique<PieceSource>());
      streams.back()->next = &part.pieces;
      s = zip_source_function(za, ReadPieces, streams.back().get());
    } else {
      // Borrows part.data without copying, so the parts vector must stay unchanged until
      // zip_close.
      s = zip_source_buffer(za, part.data.data(), part.data.size(), 0);
    }
    const zip_int64_t idx = s ? zip_file_add(za, part.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      // zip_file_add does not take the source when it fails, so it is freed here.
      if (s) zip_source_free(s);
      std::string why = zip_strerror(za);
      zip_discard(za);
      zip_source_free(src);
      return fail(why);
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), method, 0);
  }
  // zip_close is where every part is read, compressed and written into src. If it fails, the
  // archive is still open and must be discarded.
  if (zip_close(za) != 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(src);
    return fail(why);
  }
  std::string bytes;
  // The kept source is reopened only to read it: seeking to the end gives the size, then it is
  // read whole from the start.
  if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      if (zip_source_read(src, bytes.data(), bytes.size()) != size) bytes.clear();
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  // An empty result counts as failure, as does a read shorter than the size.
  if (bytes.empty()) return fail("zip");
  zip_error_fini(&ze);
  return bytes;
}

}  // namespace table
