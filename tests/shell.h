#pragma once
// What a shell command prints, for the tests that read the files written back with
// the system's Python readers.
#include <cstdio>
#include <string>

namespace test {

inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

inline bool HaveEzdxf() { return Shell("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null") == "1\n"; }

}  // namespace test
