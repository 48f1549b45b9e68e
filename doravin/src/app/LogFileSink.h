#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "fyrne/Result.h"

namespace qeth::app {

// The rotating log file "<stem>.<extension>" in a folder of this user's: a record that would take
// the file past the size limit first moves each file one number up ("<stem>.1.<extension>" and
// so on; the last of `maxFiles` files is dropped) and starts the file afresh.
//
// The folder is opened once, not through a link, and every file is reached through it. A file is
// written only when it is a regular file of this user's with no other name, with mode 0600; what
// else stands at its name (a link, another user's file, a pipe) is removed, never followed, and
// the file made anew, as the program's other data files replace what stands at their names.
// A record that cannot be written is dropped. The sink's mutex guards the file.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
  // The sink with its file open; why the folder or the file cannot be used otherwise.
  static fyrne::Result<std::shared_ptr<LogFileSink>> open(const std::string& folder, std::string stem,
                                                          std::string extension, std::size_t maxSize,
                                                          std::size_t maxFiles);
  ~LogFileSink() override;
  LogFileSink(const LogFileSink&) = delete;
  LogFileSink& operator=(const LogFileSink&) = delete;

protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  // Records go to the file as they come: nothing is held back.
  void flush_() override {}

private:
  LogFileSink(int folder, std::string stem, std::string extension, std::size_t maxSize, std::size_t maxFiles);

  // "<stem>.<extension>" for 0, else "<stem>.<index>.<extension>".
  std::string nameOf(std::size_t index) const;
  // Opens the current file (emptied with `truncate`); false when it cannot be used.
  bool openFile(bool truncate);
  void rotate();

  int m_folder;
  int m_file = -1;
  std::size_t m_size = 0;
  std::string m_stem;
  std::string m_extension;
  std::size_t m_maxSize;
  std::size_t m_maxFiles;
};

}  // namespace qeth::app
