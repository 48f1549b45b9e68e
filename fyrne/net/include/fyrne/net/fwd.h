/*
 * Declares the net types so that headers can name them without their definitions.
 */
#pragma once

namespace fyrne::net {

class NetModule;
struct CacheConfiguration;
struct CacheFileState;
struct HttpRequestProgress;
struct HttpResponse;
// The underlying type must match the definition's std::uint32_t, or the redeclaration fails to
// compile.
enum class HttpStatusCode : unsigned int;

namespace actions {
struct CleanCache;
struct ClearCache;
struct HttpGet;
struct HttpPost;
}  // namespace actions

}  // namespace fyrne::net
