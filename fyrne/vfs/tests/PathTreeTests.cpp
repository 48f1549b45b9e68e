#include "fyrne/vfs/detail/PathTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fyrne::vfs::detail {
namespace {

using Tree = PathTree<int>;
using Children = std::vector<Tree::Child>;

TEST(PathTreeTests, ParentsAreCreatedOnTheWayAndTheFirstEntryOfAPathWins) {
  Tree tree;
  tree.add(Path("/a/b.txt"), false, 7);
  tree.add(Path("/a"), true, 9);
  EXPECT_EQ(tree.size(), 3u);
  ASSERT_NE(tree.find("/"), nullptr);
  ASSERT_NE(tree.find("/a"), nullptr);
  EXPECT_TRUE(tree.find("/a")->second.isDirectory);
  EXPECT_EQ(tree.find("/a")->second.record, 0) << "an implied directory keeps its zero record";
  EXPECT_EQ(tree.find("/a/b.txt")->second.record, 7);
  EXPECT_EQ(tree.find("/a/b.txt")->first, "/a/b.txt");
  EXPECT_EQ(tree.find("/b"), nullptr);
}

TEST(PathTreeTests, AnEntryClashingWithTheOtherKindIsReported) {
  struct Case {
    const char* trace;
    std::vector<std::pair<const char*, bool>> entries;  // path, is a directory
    bool lastAdded;
  };
  const Case cases[] = {
      {"a file, then a file below it", {{"/clash", false}, {"/clash/child.txt", false}}, false},
      {"a file below, then the file", {{"/clash/child.txt", false}, {"/clash", false}}, false},
      {"a folder entry, then a file", {{"/clash", true}, {"/clash", false}}, false},
      {"a file, then a folder entry", {{"/clash", false}, {"/clash", true}}, false},
      {"a file deeper below a file", {{"/a/clash", false}, {"/a/clash/b/c.txt", false}}, false},
      {"a folder implied, then listed", {{"/dir/child.txt", false}, {"/dir", true}}, true},
      {"the same file twice", {{"/twice.txt", false}, {"/twice.txt", false}}, true},
      {"names equal but for case", {{"/clash", false}, {"/Clash/child.txt", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    Tree tree;
    for (std::size_t i = 0; i + 1 < c.entries.size(); ++i) {
      ASSERT_TRUE(tree.add(Path(c.entries[i].first), c.entries[i].second, 1));
    }
    EXPECT_EQ(tree.add(Path(c.entries.back().first), c.entries.back().second, 2), c.lastAdded);
  }
}

TEST(PathTreeTests, ChildrenAreSortedByNameThenFilesFirst) {
  Tree tree;
  for (const char* path : {"/z.txt", "/m", "/m/x", "/B", "/a.txt", "/m/x"}) {
    tree.add(Path(path), false, 1);
  }
  EXPECT_EQ(tree.find("/")->second.children,
            (Children{{"B", false}, {"a.txt", false}, {"m", false}, {"m", true}, {"z.txt", false}}));
  EXPECT_EQ(tree.find("/m")->second.children, (Children{{"x", false}}));
}

TEST(PathTreeTests, KeysLeaveThePrefixOut) {
  Tree tree;
  tree.add(Path("res:/fonts/inter.ttf"), false, 1);
  EXPECT_NE(tree.find("/fonts/inter.ttf"), nullptr);
  EXPECT_EQ(Tree::keyOf(Path("res:/fonts")), "/fonts");
  EXPECT_EQ(Tree::keyOf(Path("fonts")), "");
}

TEST(PathTreeTests, ResolvePlacesPathsUnderTheRoot) {
  const Path root("res:/");
  struct Case {
    const char* path;
    bool foreign;
    const char* filePath;
    const char* key;
  };
  const Case cases[] = {
      {"res:/app.fgui", false, "res:/app.fgui", "/app.fgui"},
      {"/app.fgui", false, "res:/app.fgui", "/app.fgui"},
      {"res:fonts/inter.ttf", false, "res:fonts/inter.ttf", "/fonts/inter.ttf"},
      {"fonts/inter.ttf", false, "fonts/inter.ttf", "/fonts/inter.ttf"},
      {"other:/app.fgui", true, nullptr, ""},
      {"C:/app.fgui", true, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto resolution = Tree::resolve(root, Path(c.path));
    EXPECT_EQ(resolution.foreign, c.foreign);
    EXPECT_EQ(resolution.filePath, c.filePath ? Path(c.filePath) : Path());
    EXPECT_EQ(resolution.key, c.key);
  }
  EXPECT_EQ(Tree::resolve(Path("/"), Path("/a/b")).filePath, Path("/a/b"));
  EXPECT_EQ(Tree::resolve(root, Path()).key, "") << "an invalid path finds nothing";
}

TEST(PathTreeDeathTest, EntriesMustBeValidAndAbsolute) {
  EXPECT_EXIT(Tree().add(Path(), false, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(Tree().add(Path("a/b"), false, 1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fyrne::vfs::detail
