#include "fyrne/net/actions/HttpGet.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <string_view>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/SystemContext.h"
#include "fyrne/net/HttpErrorCodes.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "../detail/CurlLibrary.h"
#include "../detail/RequestContext.h"
#include "../detail/Transfer.h"

namespace fyrne::net::actions {
namespace {

vfs::VfsModule* findVfs(const ActionContext& context) {
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  return modules != nullptr ? dynamic_cast<vfs::VfsModule*>(modules->find(vfs::VfsModule::kId)) : nullptr;
}

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// The N of the request's "Range: bytes=N-..." header, when it has one of that form.
std::optional<long long> requestedRangeStart(const Dictionary<std::string>& headers) {
  for (const auto& entry : headers) {
    if (!equalsNoCase(entry.key, "range")) {
      continue;
    }
    std::string_view value = entry.value;
    constexpr std::string_view kUnit = "bytes=";
    if (!value.starts_with(kUnit)) {
      return std::nullopt;
    }
    value.remove_prefix(kUnit.size());
    long long start = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), start);
    if (error != std::errc{} || end == value.data() + value.size() || *end != '-') {
      return std::nullopt;
    }
    return start;
  }
  return std::nullopt;
}

// The longest validator taken from the file that keeps it; anything longer is not one.
constexpr std::size_t kMaxValidatorBytes = 1024;

// The validator kept in `file` for a resumed request; empty when there is none or the file holds
// something no header could carry.
std::string keptValidator(const vfs::File& file) {
  if (!file.isFile() || file.size() > kMaxValidatorBytes) {
    return {};
  }
  Result<std::string> text = file.readContentAsString();
  if (!text || text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return {};
  }
  return std::move(*text);
}

// Writes the answer's validator into `file`, or removes the file when the answer has none. A
// file that cannot be written leaves a validator that the server no longer confirms, which only
// costs a whole answer at the next resume.
void keepValidator(vfs::File& file, const std::string& validator) {
  file.refreshAttributes();
  if (validator.empty()) {
    if (file.exists()) {
      static_cast<void>(file.remove());
    }
    return;
  }
  if (std::unique_ptr<std::ostream> out = file.openOutputStream(false, vfs::WriteAccess::kOwnerOnly)) {
    out->write(validator.data(), static_cast<std::streamsize>(validator.size()));
  }
}

// Opens the destination into the context; nothing is sent when this fails.
Result<Nothing> openDestination(const HttpGet& action, vfs::VfsModule* module, detail::RequestContext& request) {
  if (module == nullptr) {
    return Error("Virtual File System is not available");
  }
  auto file = std::make_shared<vfs::File>(module->getVirtualFileSystem()->getFile(*action.destFilePath));
  if (!file->path().valid() || file->isDirectory()) {
    return Error("Invalid destination file");
  }
  if (!action.allowOverwrite && file->exists()) {
    return Error("Destination file already exists");
  }
  // The file is the user's alone and never written through a link.
  std::unique_ptr<std::ostream> stream = file->openOutputStream(action.appendToFile, vfs::WriteAccess::kOwnerOnly);
  if (stream == nullptr || stream->fail()) {
    return Error(kOutputStreamNotCreated);
  }
  request.setDestination(std::move(stream),
                         [file] { return file->openOutputStream(false, vfs::WriteAccess::kOwnerOnly); });
  if (action.appendToFile) {
    if (std::optional<long long> start = requestedRangeStart(action.headers)) {
      request.expectRangeFrom(*start);
    }
  }
  if (action.validatorFilePath) {
    auto keeper = std::make_shared<vfs::File>(module->getVirtualFileSystem()->getFile(*action.validatorFilePath));
    if (keeper->path().valid()) {
      request.setOnWholeAnswer([keeper](const std::string& validator) { keepValidator(*keeper, validator); });
    }
  }
  return Nothing{};
}

// The request's headers, with "If-Range" carrying the kept validator when the request resumes.
Dictionary<std::string> headersToSend(const HttpGet& action, vfs::VfsModule* module) {
  Dictionary<std::string> headers = action.headers;
  if (module == nullptr || !action.loadBody || !action.destFilePath || !action.validatorFilePath ||
      !action.appendToFile || !requestedRangeStart(action.headers)) {
    return headers;
  }
  const std::string validator = keptValidator(module->getVirtualFileSystem()->getFile(*action.validatorFilePath));
  if (!validator.empty()) {
    headers["If-Range"] = validator;
  }
  return headers;
}

}  // namespace

Result<HttpResponse> HttpGet::operator()(ActionContext& context) const {
  detail::RequestContext request(&context);
  Result<CURL*> started = detail::startRequest(request, loadHeaders, maxBodyBytes);
  if (!started) {
    return started.error();
  }
  CURL* handle = *started;
  const detail::CurlLibrary& curl = detail::openedCurl();
  request.setFileLimit(maxFileBytes);
  // Every argument is checked before the destination is opened, so a refused request leaves an
  // existing file as it was.
  Result<std::string> query = request.buildQueryString(params);
  if (!query) {
    return query.error();
  }
  const std::string fullUrl = detail::appendQuery(url, *query);
  vfs::VfsModule* module = destFilePath ? findVfs(context) : nullptr;
  if (Result<Nothing> set = detail::setRequestHeaders(request, headersToSend(*this, module)); !set) {
    return set.error();
  }
  if (loadBody && destFilePath) {
    if (Result<Nothing> opened = openDestination(*this, module, request); !opened) {
      return opened.error();
    }
  }

  curl.setOption(handle, CURLOPT_URL, fullUrl.c_str());
  request.installCallbacks();
  detail::applyRequestOptions(request, fullUrl, timeoutMs, abortOnLowSpeed, followRedirects);
  if (!loadBody) {
    curl.setOption(handle, CURLOPT_NOBODY, 1L);
  }
  return detail::performRequest(request);
}

}  // namespace fyrne::net::actions
