#pragma once

// Forward declarations of the virtual file system, so headers can name these types without
// including each other.

namespace fyrne::vfs {

class DummyFileSystem;
class EmbeddedFileSystem;
class File;
class FileAdapter;
class FileIterator;
class FileIteratorAdapter;
class FileSystem;
class NativeFileSystem;
class VirtualFileSystem;
class ZipFileSystem;

}  // namespace fyrne::vfs
