#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ratio.h"
#include "fyrne/Path.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"

namespace {

namespace fs = std::filesystem;
using fyrne::Path;
using fyrne::vfs::File;
using fyrne::vfs::NativeFileSystem;
using fyrne::vfs::ZipFileSystem;

constexpr std::size_t kChunk = 65536;

// The archives of the benchmarks: `count` small text files in 100 folders, made by the zip
// program in a temporary folder that goes when the program ends.
class Archives {
public:
  ~Archives() {
    std::error_code error;
    if (!m_folder.empty()) {
      fs::remove_all(m_folder, error);
    }
  }

  const std::string& withFiles(long long count) {
    auto found = m_archives.find(count);
    if (found != m_archives.end()) {
      return found->second;
    }
    if (m_folder.empty()) {
      std::string pattern = (fs::temp_directory_path() / "fyrne-zip-bench-XXXXXX").string();
      m_folder = mkdtemp(pattern.data());
    }
    const fs::path source = m_folder / ("files" + std::to_string(count));
    for (long long i = 0; i < count; ++i) {
      const fs::path file = source / ("d" + std::to_string(i % 100)) / ("sound" + std::to_string(i) + ".txt");
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "sample " << i << " of a library of small sounds, deflated or stored\n";
    }
    const fs::path archive = m_folder / ("files" + std::to_string(count) + ".zip");
    const std::string command = "cd '" + source.string() + "' && zip -q -r '" + archive.string() + "' .";
    if (std::system(command.c_str()) != 0) {
      return m_archives[count];  // empty: the benchmark reports the error
    }
    fs::remove_all(source);
    return m_archives[count] = archive.string();
  }

private:
  fs::path m_folder;
  std::map<long long, std::string> m_archives;
};

Archives& archives() {
  static Archives instance;
  return instance;
}

// Every file path of a ZIP file system, found through the directory listings.
void collectFiles(ZipFileSystem& zip, const Path& directory, std::vector<Path>& files) {
  zip.getFile(directory).adapter().forEachChild([&](std::string_view name, bool isDirectory) {
    Path child = directory.getRelative(name);
    if (isDirectory) {
      collectFiles(zip, child, files);
    } else {
      files.push_back(std::move(child));
    }
  });
}

// Indexes the archive and lists its files into `files`.
std::shared_ptr<ZipFileSystem> openListed(const std::string& archive, std::vector<Path>& files) {
  auto zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(Path(archive)));
  collectFiles(*zip, Path("arc:/"), files);
  return zip;
}

// Reads files [begin, end) of `files` completely; the bytes read.
unsigned long long readFiles(ZipFileSystem& zip, const std::vector<Path>& files, std::size_t begin, std::size_t end) {
  unsigned long long bytes = 0;
  for (std::size_t i = begin; i < end; ++i) {
    auto read = zip.getFile(files[i]).readContent(
        [&bytes](std::span<const std::uint8_t> chunk) {
          bytes += chunk.size();
          return true;
        },
        kChunk);
    if (!read) {
      return 0;
    }
  }
  return bytes;
}

// The same with libzip on one opened archive (or one per thread): entries [begin, end).
unsigned long long libzipRead(zip_t* archive, zip_int64_t begin, zip_int64_t end) {
  static thread_local std::vector<char> buffer(kChunk);
  unsigned long long bytes = 0;
  for (zip_int64_t i = begin; i < end; ++i) {
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) {
      continue;  // a directory entry
    }
    for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;) {
      bytes += static_cast<unsigned long long>(n);
    }
    zip_fclose(file);
  }
  return bytes;
}

// The archive of state.range(0) files; empty (the benchmark then skipped) when it cannot be made.
const std::string& archiveFor(benchmark::State& state) {
  const std::string& archive = archives().withFiles(state.range(0));
  if (archive.empty()) {
    state.SkipWithError("the zip program failed");
  }
  return archive;
}

// Runs ours(archive) and theirs(archive) side by side on the archive of state.range(0) files.
template <typename Ours, typename Theirs>
void compareOnArchive(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
  const std::string& archive = archiveFor(state);
  if (archive.empty()) {
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { ours(archive); }, [&] { theirs(archive); });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

zip_t* libzipOpen(const std::string& archive) {
  int error = 0;
  return zip_open(archive.c_str(), ZIP_RDONLY, &error);
}

// Index an archive and read every entry: ours against libzip on one opened archive.
void BM_ZipReadAll(benchmark::State& state) {
  unsigned long long ours = 0;
  unsigned long long theirs = 0;
  compareOnArchive(
      state,
      [&](const std::string& archive) {
        std::vector<Path> files;
        auto zip = openListed(archive, files);
        ours = readFiles(*zip, files, 0, files.size());
      },
      [&](const std::string& archive) {
        zip_t* zip = libzipOpen(archive);
        theirs = libzipRead(zip, 0, zip_get_num_entries(zip, 0));
        zip_close(zip);
      });
  if (ours != theirs) {
    state.SkipWithError("the two readers read different byte counts");
  }
}
BENCHMARK(BM_ZipReadAll)->Arg(500)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same on four threads, each reading a quarter of the entries; libzip opens the archive
// once per thread. Ours takes time linear in the archive's size on any number of threads.
void BM_ZipReadAllFourThreads(benchmark::State& state) {
  constexpr std::size_t kThreads = 4;
  compareOnArchive(
      state,
      [&](const std::string& archive) {
        std::vector<Path> files;
        auto zip = openListed(archive, files);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
          threads.emplace_back([&, t] {
            benchmark::DoNotOptimize(
                readFiles(*zip, files, files.size() * t / kThreads, files.size() * (t + 1) / kThreads));
          });
        }
        for (auto& thread : threads) {
          thread.join();
        }
      },
      [&](const std::string& archive) {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
          threads.emplace_back([&, t] {
            zip_t* zip = libzipOpen(archive);
            const zip_int64_t count = zip_get_num_entries(zip, 0);
            const auto threadCount = static_cast<zip_int64_t>(kThreads);
            const auto index = static_cast<zip_int64_t>(t);
            benchmark::DoNotOptimize(libzipRead(zip, count * index / threadCount, count * (index + 1) / threadCount));
            zip_close(zip);
          });
        }
        for (auto& thread : threads) {
          thread.join();
        }
      });
}
BENCHMARK(BM_ZipReadAllFourThreads)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Index an archive: ours (central directory, local headers, path index) against libzip opening
// it and reading every entry's statistics.
void BM_ZipIndex(benchmark::State& state) {
  compareOnArchive(
      state,
      [](const std::string& archive) {
        auto zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(Path(archive)));
        benchmark::DoNotOptimize(zip->getEntryCount());
      },
      [](const std::string& archive) {
        zip_t* zip = libzipOpen(archive);
        zip_stat_t stat;
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
          zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
          benchmark::DoNotOptimize(stat.size);
        }
        zip_close(zip);
      });
}
BENCHMARK(BM_ZipIndex)->Arg(500)->Arg(5000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
