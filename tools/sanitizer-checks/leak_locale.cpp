// glibc keeps the folder list that newlocale builds from LOCPATH (__argz_add_sep, suppressed);
// a locale of ours, made on a thread of its own and never freed, must be reported beside it.

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

[[gnu::noinline]] void makesALocaleAndForgetsIt(bool& made) {
  made = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr) != nullptr;
}

}  // namespace

int main() {
  // The library's own lasting block: a lookup under LOCPATH (found there or not).
  setenv("LOCPATH", "/nonexistent", 1);
  if (locale_t looked = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr); looked != nullptr) {
    freelocale(looked);
  }
  unsetenv("LOCPATH");
  bool made = false;
  std::thread(makesALocaleAndForgetsIt, std::ref(made)).join();
  if (!made) {
    std::fprintf(stderr, "no locale C.UTF-8\n");
    return 2;
  }
  return 0;
}
