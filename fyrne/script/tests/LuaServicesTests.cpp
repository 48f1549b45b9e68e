/*
 * Tests the logging, resource and undo services as scripts see them. Each test runs Lua chunks and
 * compares the returned text, and the logging and undo tests also compare the lines captured from
 * the loggers. Lua globals set by one chunk, such as r, a and b, are used by later ones, so the
 * chunks must run in the order given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/Logger.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using Lines = std::vector<std::string>;

class LuaServicesTest : public ValueTest {};

TEST_F(LuaServicesTest, LoggersWriteMessagesUnchangedAtTheirLevels) {
  // Trace and debug lines would be filtered out at a higher level. Logger('app') writes to
  // script.app and Logger() to script.
  getLogger("script.app")->set_level(spdlog::level::trace);
  // Drops lines captured earlier, since the checks below compare the complete list for a logger.
  capture().clear();
  // The message holds a percent sign and braces, which must come out literally and not be treated
  // as a format.
  EXPECT_EQ(eval("Logger():info('50% of {name} {}') local app = Logger('app') app:trace('t') app:debug('d') "
                 "app:info('i') app:warn('w') app:error('e') app:fatal('f') return 'after'"),
            "after");
  EXPECT_EQ(logLines("script"), Lines{"info|50% of {name} {}"});
  // Lua's warn and fatal arrive under spdlog's level names warning and critical.
  EXPECT_EQ(logLines("script.app"),
            (Lines{"trace|t", "debug|d", "info|i", "warning|w", "error|e", "critical|f"}));
  // Arguments are counted with the receiver as the first, so the 5 passed to info is argument #2.
  expectChunks({
      raises("Logger('a', 'b')", "All 2 overloads of __call returned an error:"),
      raises("Logger('a b')", "Forbidden character in StringId!"),
      raises("Logger():info(5)", "Error decoding argument #2: The lua object can't be cast to desired type"),
  });
}

TEST_F(LuaServicesTest, ResourcesAreFoundAndLoadedByPath) {
  m_folder.write("archive/x.luau", "return 'packed'");
  m_folder.write("native.luau", "return 'native'");
  // After mounting, archive/x.luau is reached as res:/x.luau, while native.luau is addressed by
  // its path on disk.
  mountArchive();
  ASSERT_EQ(eval("native = Path('" + std::string(m_folder.path("native.luau").text()) + "')"), "nil");
  // The first chunk keeps r for the rest. get finds the resource without loading it, so exists is
  // true but TextData is absent; load then answers with the same entity. A missing file is no Lua
  // error: loaded.error becomes a string and loaded.value stays nil. A wrong argument type does
  // raise.
  expectChunks({
      {"r = fyrne.resources:get(Path('res:/x.luau')) "
       "return tostring(r.path) .. ' ' .. tostring(r.exists) .. ' ' .. tostring(r:has(Core.Model.TextData)) .. ' ' .. "
       "tostring(fyrne.storage:contains(r)) .. ' ' .. tostring(getmetatable(r.path) == getmetatable(Path()))",
       "res:/x.luau true false true true"},
      {"local loaded = fyrne.resources:load(Path('res:/x.luau')) "
       "return tostring(loaded.error) .. ' ' .. tostring(loaded.value.entity == r.entity)",
       "nil true"},
      {"local loaded = fyrne.resources:load(Path('res:/x.luau'), Core.Model.TextData) "
       "return loaded.value:get(Core.Model.TextData).content",
       "return 'packed'"},
      {"local loaded = fyrne.resources:load(native, {typeInfo(Core.Model.TextData)}, 'luau') "
       "return fyrne.storage:get(loaded.value, Core.Model.TextData.content)",
       "return 'native'"},
      {"local loaded = fyrne.resources:load(Path('res:/missing.luau'), Core.Model.TextData) "
       "return type(loaded.error) .. ' ' .. tostring(loaded.value)",
       "string nil"},
      raises("fyrne.resources:load(Path('res:/x.luau'), 5)", "The lua object can't be cast to desired type"),
      raises("fyrne.resources:get('res:/x.luau')", "Error decoding argument #2"),
  });
}

TEST_F(LuaServicesTest, TransactionsBecomeStepsOfTheUndoHistory) {
  // The expected lines are written at trace level. state() guards b with a nil test because b is
  // created only in a later chunk, whereas a is set before the first call.
  getLogger("undomanager")->set_level(spdlog::level::trace);
  // `state()`: whether the main storage holds a and b, then canUndo and canRedo.
  ASSERT_EQ(eval("u = fyrne.undoManager tx = Transaction() "
                 "function state() return (fyrne.storage:contains(a) and 'a' or '-') .. "
                 "(b and fyrne.storage:contains(b) and 'b' or '-') .. (u.canUndo and 'U' or '-') .. "
                 "(u.canRedo and 'R' or '-') end"),
            "nil");
  capture().clear();
  // The same tx is used throughout, and perform leaves it without changes: performing it again as
  // nothing is ignored and keeps ---R. Once b is created in it, perform gives -bU-, so a can no
  // longer be redone. Of the two undos that follow, the second finds nothing to undo.
  expectChunks({
      {"a = tx:create() tx:assign(a, Test.Model.Sample) local before = state() u:perform('one', tx) "
       "return before .. ' ' .. state()",
       "---- a-U-"},
      {"u:undo() local undone = state() u:redo() return undone .. ' ' .. state()", "---R a-U-"},
      // An unchanged transaction adds no step and keeps the redo step.
      {"u:undo() u:perform('nothing', tx) return state()", "---R"},
      // Changes made after a perform reach the main storage with the next one, which drops the
      // redo step.
      {"b = tx:create() local before = state() u:perform('two', tx) return before .. ' ' .. state()", "---R -bU-"},
      {"u:undo() u:undo() return state()", "---R"},
      raises("tx.storage = 1", "no writable member 'storage'"),
  });
  EXPECT_EQ(logLines("undomanager"), (Lines{"trace|Applying transaction one", "trace|Undoing one", "trace|Redoing one",
                                            "trace|Undoing one", "trace|Ignoring empty transaction nothing",
                                            "trace|Applying transaction two", "trace|Undoing two"}));
  // At both ends of the history nothing happens and nothing is logged.
  capture().clear();
  // The history starts here with only a redo step. The first undo does nothing, one redo brings b
  // back, the second has nothing left, and clear forgets the steps but leaves b in the storage,
  // which gives -b--.
  EXPECT_EQ(eval("u:undo() u:redo() u:redo() u:clear() u:undo() return state()"), "-b--");
  EXPECT_EQ(logLines("undomanager"), (Lines{"trace|Redoing two", "trace|Clearing undo history"}));
}

}  // namespace
}  // namespace fyrne::script::test
