#!/usr/bin/env python3
"""Checks of the include lines of the framework's modules and the application's targets.

  tools/includes.py private   a module includes another module's private headers: a file in
                             its src/ folder (when it publishes include/), or in a detail/
                             folder outside include/ (a module's own private headers are its
                             own to use)
  tools/includes.py circles  include circles between source files: X.h and X.cpp count as one
                             unit, so "A.cpp includes B.h, B.h includes A.h" is a circle too
  tools/includes.py users H  which files include the header H (a path under the checkout)

Exits with 1 when a check finds something. Run from anywhere; the checkout is this file's
parent's parent. CMake runs "private" when it configures and both as the tests includes.*.
"""

import argparse
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_SUFFIXES = {".h", ".hpp", ".inl", ".cpp", ".c", ".cc"}
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)

# Modules: the framework's, then the application's targets (each folder of doravin/src with a
# CMakeLists.txt; cloud/model is a target of its own inside cloud/).
FRAMEWORK_MODULES = ["core", "platform", "vfs", "net", "audio", "gfx", "script", "gui"]

# Known exceptions to the private-header rule: the application's tests that reach into the GUI's
# internals (a DOM without a window, the registry's tags, a window's frame record), which they get
# from the GUI's test-support target (fyrne_gui_test_support). The application's own sources use
# only published headers. Nothing else belongs here.
KNOWN_PRIVATE_INCLUDES = {
    "doravin/src/app/tests/AppGuiElementsTests.cpp",
    "doravin/src/app/tests/AppGuiEventDispatchTests.cpp",
    "doravin/src/app/tests/AppScriptTypesTests.cpp",
    "doravin/src/app/tests/UiAssetBrowserTests.cpp",
    "doravin/src/app/tests/UiProductListTests.cpp",
    "doravin/src/app/tests/support/AppDocumentTest.h",
    "doravin/src/main/tests/GuiControllerTests.cpp",
    "doravin/src/main/tests/UiDialogElementsTests.cpp",
    "doravin/src/main/tests/support/DrawnGlyphs.h",
    "doravin/src/main/tests/support/ProgramDriver.cpp",
    "doravin/src/main/tests/support/ProgramDriver.h",
}

# Known include circles, each by the names of its units (file names without their folder and
# suffix, so a circle is still recognised after its files move). A unit is a header with the
# source file of its name: "A.cpp includes B.h, B.h includes A.h" is a circle. Most of these are
# an interface whose source file knows its implementations, or a header that includes the
# templates of its users at its end. A circle found that is not listed fails the check, and so
# does a listed circle no longer found: take it off the list.
KNOWN_CIRCLES = [
    # doravin/app
    {"AppController", "AppControllerPimpl"},
    {"CreateProductTask", "ProductTaskFactory"},
    # fyrne/audio
    {"MiniAudioBackend", "MiniAudioBackendPimpl"},
    {"MiniAudioEngine", "MiniAudioEnginePimpl"},
    # fyrne/core
    {"ActionContext", "ActionRunner", "AsyncActionQueue", "AsyncActionThread",
     "AsyncHandle"},
    {"Array", "Dictionary", "EnumConversions", "TypeBuilder", "TypeDb"},
    {"ComponentHandle", "EntityHandle"},
    # fyrne/gfx
    {"DummyRenderBackend", "DummyRenderContext"},
    {"BasicRenderContext", "SDLRenderBackend", "SDLRenderContext", "SDLRenderTarget"},
    {"SDLMesh2DFilter", "SDLMesh3DFilter", "SDLMeshFilter"},
    # fyrne/gui
    {"AnimationRunner", "AnimationSequence", "ContextSignals", "Document", "DocumentLayers",
     "Dom", "Element", "ElementContexts", "ElementImpl", "ElementPrototype",
     "ElementStateChangeEvent", "EventSignals", "GuiDb", "GuiEvent", "GuiEventHandler",
     "GuiEventInfo", "HierarchySignals", "LuaElementPrototype", "ModalElementRemovedEvent",
     "MultiAttachment", "Overlays", "PropDict", "PropOrDefault", "PropSignals",
     "RenderStateSignals", "RendererLifetime", "StyleIndex", "ValueChangeEvent", "YogaNodeState"},
    {"DomWindow", "Window"},
    {"GuiEnumValues", "GuiEnums"},
    # fyrne/net
    {"HttpCachedFileAdapter", "HttpFileSystem", "HttpStreamingFileAdapter"},
    {"HttpResponse", "RequestContext", "UrlEscape"},
    # fyrne/script
    {"EntityArgument", "LuaAction", "LuaActionRunner", "LuaAny", "LuaChangeBroadcaster",
     "LuaClassBinder", "LuaComponentData", "LuaDataType", "LuaEventListener",
     "LuaEventValue", "LuaGroup", "LuaLogger", "LuaMetaType", "LuaObserver",
     "LuaResourceManager", "LuaResultTable", "LuaStorage", "LuaTransaction", "LuaTypeInfo",
     "LuaUndoManager", "LuaValueClasses", "Script", "ScriptActions", "ScriptBindings",
     "ScriptModule", "ScriptState", "StorageArguments"},
    # fyrne/vfs
    {"DummyFileSystem", "File", "FileAdapter", "FileIterator", "FileSystem"},
    {"EmbeddedFileAdapter", "EmbeddedFileSystem"},
    {"NativeFileAdapter", "NativeFileSystem"},
    {"VfsActions", "VfsModule"},
    {"ZipFileAdapter", "ZipFileSystem"},
]


def modules():
    """(name, folder relative to ROOT), the longest folders first so a file finds its own."""
    found = [(f"fyrne/{m}", f"fyrne/{m}") for m in FRAMEWORK_MODULES]
    app = ROOT / "doravin" / "src"
    for cmake in sorted(app.rglob("CMakeLists.txt")):
        folder = cmake.parent.relative_to(ROOT).as_posix()
        found.append((folder.replace("doravin/src/", "doravin/", 1), folder))
    return sorted(found, key=lambda m: -len(m[1]))


MODULES = modules()


def module_of(path):
    for name, folder in MODULES:
        if path == folder or path.startswith(folder + "/"):
            return name, folder
    return None, None


def source_files():
    for _, folder in MODULES:
        for dirpath, _, filenames in os.walk(ROOT / folder):
            rel_dir = Path(dirpath).relative_to(ROOT).as_posix()
            # A nested module's files belong to it, not to the folder around it.
            if module_of(rel_dir)[1] != folder:
                continue
            for f in filenames:
                if Path(f).suffix in SOURCE_SUFFIXES:
                    yield f"{rel_dir}/{f}"


def include_roots():
    """The folders include lines are resolved against, as the build's include paths name them."""
    roots = []
    for m in FRAMEWORK_MODULES:
        for sub in ("include", "src", "tests"):
            if (ROOT / "fyrne" / m / sub).is_dir():
                roots.append(f"fyrne/{m}/{sub}")
        # A module may name its private headers from its own source folder ("dom/Dom.h").
        if (ROOT / "fyrne" / m / "src" / "fyrne" / m).is_dir():
            roots.append(f"fyrne/{m}/src/fyrne/{m}")
    roots.append("doravin/src")
    for tests in sorted((ROOT / "doravin" / "src").rglob("tests")):
        if tests.is_dir():
            roots.append(tests.relative_to(ROOT).as_posix())
    return roots


class Graph:
    def __init__(self):
        self.files = sorted(set(source_files()))
        self.known = set(self.files)
        self.roots = include_roots()
        # file -> [(line number, include text, resolved file)]
        self.includes = {}
        for f in self.files:
            text = (ROOT / f).read_text(encoding="utf-8", errors="replace")
            found = []
            for match in INCLUDE_LINE.finditer(text):
                target = self.resolve(f, match.group(1), match.group(2))
                if target:
                    line = text.count("\n", 0, match.start()) + 1
                    found.append((line, match.group(2), target))
            self.includes[f] = found

    def resolve(self, including, quote, name):
        candidates = []
        if quote == '"':
            candidates.append(os.path.normpath(f"{Path(including).parent.as_posix()}/{name}"))
        # The including module's own folders first: a name both it and another module have is
        # its own.
        _, own = module_of(including)
        roots = [r for r in self.roots if r.startswith(own + "/")] + \
                [r for r in self.roots if not r.startswith(own + "/")]
        candidates += [f"{r}/{name}" for r in roots]
        for c in candidates:
            if c in self.known:
                return c
        return None


def is_private(path, folder):
    """A module's private files: its src/ folder when it publishes include/ (a module without
    include/ publishes src/), and any detail/ folder outside the published one. The detail/
    headers in the published folder are there because the public headers need them."""
    inner = path[len(folder) + 1:]
    published = "include/" if (ROOT / folder / "include").is_dir() else "src/"
    if inner.startswith(published):
        return False
    return inner.startswith("src/") or "/detail/" in f"/{inner}"


def check_private(graph, quiet):
    problems = []
    seen_exceptions = set()
    for f in graph.files:
        name, _ = module_of(f)
        for line, text, target in graph.includes[f]:
            target_name, target_folder = module_of(target)
            if target_name == name or not is_private(target, target_folder):
                continue
            if f in KNOWN_PRIVATE_INCLUDES:
                seen_exceptions.add(f)
                continue
            problems.append(f"{f}:{line}: includes {target_name}'s private header {text} ({target})")
    for f in sorted(set(KNOWN_PRIVATE_INCLUDES) - seen_exceptions):
        problems.append(f"{f}: listed as a known exception in tools/includes.py but includes no "
                        "other module's private header any more: take it off the list")
    for p in problems:
        print(p)
    if quiet and not problems:
        return True
    print(f"includes.py private: {len(graph.files)} files, {len(problems)} problem(s), "
          f"{len(seen_exceptions)} known exception(s)")
    return not problems


def unit_of(path):
    """A header and its source file are one unit, also when the header is published in the
    module's include/ folder and the source stays in src/."""
    _, folder = module_of(path)
    p = Path(path)
    unit = (p.parent / p.stem).as_posix()
    published = f"{folder}/include/"
    if unit.startswith(published):
        unit = f"{folder}/src/" + unit[len(published):]
    return unit


def check_circles(graph, quiet):
    # Units: a header and its source file by the same name in the same folder.
    edges = {}
    reasons = {}
    for f in graph.files:
        u = unit_of(f)
        edges.setdefault(u, set())
        for line, _, target in graph.includes[f]:
            v = unit_of(target)
            if v != u:
                edges[u].add(v)
                reasons.setdefault((u, v), f"{f}:{line} includes {target}")
    circles = strongly_connected(edges)
    known = [frozenset(c) for c in KNOWN_CIRCLES]
    found = set()
    problems = 0
    for c in sorted(circles, key=sorted):
        key = frozenset(Path(u).name for u in c)
        is_known = key in known
        found.add(key)
        problems += not is_known
        if quiet and is_known:
            continue
        print(("known " if is_known else "") + "include circle between " + ", ".join(sorted(c)) + ":")
        for u in sorted(c):
            for v in sorted(edges[u] & c):
                print(f"  {reasons[(u, v)]}")
    for key in known:
        if key not in found:
            problems += 1
            print("listed as a known circle in tools/includes.py but no longer found: "
                  + ", ".join(sorted(key)) + ": take it off the list")
    print(f"includes.py circles: {len(edges)} units, {len(circles)} circle(s), "
          f"{len(circles) - (problems - len(set(known) - found))} of them known, {problems} problem(s)")
    return not problems


def strongly_connected(edges):
    """Tarjan's algorithm, iterative; returns the components of more than one unit."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    n = stack.pop()
                    on_stack.discard(n)
                    component.add(n)
                    if n == node:
                        break
                if len(component) > 1:
                    result.append(component)
    return result


def show_users(graph, header):
    for f in graph.files:
        for line, _, target in graph.includes[f]:
            if target == header:
                print(f"{f}:{line}")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("check", choices=["private", "circles", "users"])
    parser.add_argument("header", nargs="?")
    parser.add_argument("--quiet", action="store_true", help="print only what fails the check")
    args = parser.parse_args()
    graph = Graph()
    if args.check == "private":
        ok = check_private(graph, args.quiet)
    elif args.check == "circles":
        ok = check_circles(graph, args.quiet)
    else:
        ok = show_users(graph, args.header)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
