#pragma once

#include <string>

namespace fyrne::platform {

// A shared library opened while the program runs rather than linked, in a scope of its own (its
// symbols stay out of the process's global scope), and never closed, so that the functions taken
// from it stay valid for the process's life.
class SharedLibrary {
public:
  // Opens `name`, a file name the dynamic loader looks up ("libcurl.so.4"), binding every symbol
  // at once. When it cannot, the library stays closed with the loader's reason in error().
  explicit SharedLibrary(const char* name);

  bool isOpen() const noexcept { return m_handle != nullptr; }
  // The first failure (opening it, or a symbol it lacks); empty while there is none.
  const std::string& error() const noexcept { return m_error; }

  // Sets `function` to the library's function `symbol` (the library's own dependencies are
  // searched as well); null, with the failure kept, when the library is closed or lacks it.
  template <typename Function>
  void bind(Function*& function, const char* symbol) {
    function = reinterpret_cast<Function*>(address(symbol));
  }

private:
  void* address(const char* symbol);

  std::string m_name;
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace fyrne::platform
