#pragma once

#include <string>
#include <vector>

namespace fyrne::gui::testing {

// Every test of a program that links ScriptErrorGuard.cpp fails when a script error of the GUI
// is logged on the logger "gui" ("Script error in ..."), unless the test holds an
// ExpectScriptErrors: while one lives, those lines are collected instead.
class ExpectScriptErrors {
public:
  ExpectScriptErrors();
  ExpectScriptErrors(const ExpectScriptErrors&) = delete;
  ExpectScriptErrors& operator=(const ExpectScriptErrors&) = delete;
  ~ExpectScriptErrors();

  // The script error lines logged since this object was made, in order.
  std::vector<std::string> lines() const;
};

}  // namespace fyrne::gui::testing
