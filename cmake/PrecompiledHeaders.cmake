# Precompiled headers: Qt, GoogleTest and the standard library take most of the time of a
# typical file here, so each is parsed once per build instead of once per file. Four headers are
# built, each in a target of its own, and every C++ target reuses the one that matches what it
# links: Qt Core (the layers, tools, helpers), Qt Widgets (the window), and the same two with
# GoogleTest for the test executables (soramado_add_gtest picks those). A reused header is only
# valid when the target is compiled as its owner is: every target here that links Qt gets Qt's
# -fPIC and its definitions, and GCC's -Winvalid-pch (an error under SORAMADO_WERROR) stops a
# build that would silently compile without one. The headers hide a missing standard or Qt
# include; clang-tidy, which reads the compile commands without them, still finds it in src/ and
# tools/. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without any.

set(SORAMADO_PCH_CORE
  <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>
  <algorithm> <chrono> <functional> <memory> <optional> <string> <string_view> <vector>)
set(SORAMADO_PCH_WIDGETS <QComboBox> <QLabel> <QListWidget> <QWidget>)
set(SORAMADO_PCH_GTEST <QTemporaryDir> <gmock/gmock.h> <gtest/gtest.h>)

# An owner compiles only its header, from an empty file.
function(soramado_add_pch_owner name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Holds the precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  # clang stamps the header's time into it: a copy from ccache, or one built in another
  # clone, would be refused.
  target_compile_options(${name} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  soramado_add_pch_owner(soramado_pch_core HEADERS ${SORAMADO_PCH_CORE} LIBS Qt6::Core)
  soramado_add_pch_owner(soramado_pch_widgets HEADERS ${SORAMADO_PCH_CORE} ${SORAMADO_PCH_WIDGETS}
    LIBS Qt6::Widgets)
endif()

# The test headers need GoogleTest, found only when the tests are built.
function(soramado_add_test_pch_owners)
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    soramado_add_pch_owner(soramado_pch_gtest HEADERS ${SORAMADO_PCH_CORE} ${SORAMADO_PCH_GTEST}
      LIBS Qt6::Core GTest::gtest GTest::gmock)
    soramado_add_pch_owner(soramado_pch_gtest_widgets
      HEADERS ${SORAMADO_PCH_CORE} ${SORAMADO_PCH_WIDGETS} ${SORAMADO_PCH_GTEST}
      LIBS Qt6::Widgets GTest::gtest GTest::gmock)
  endif()
endfunction()

# Whether a target is compiled with Qt's flags (<out> = NONE, CORE or WIDGETS): what it links
# itself, and what the targets it links pass on to it, except link-only items.
function(soramado_qt_use target out)
  set(use NONE)
  set(seen ${target})
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt6::Widgets")
      set(use WIDGETS)
    elseif(item MATCHES "^Qt6::" AND use STREQUAL "NONE")
      set(use CORE)
    endif()
    if(TARGET ${item})
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${use} PARENT_SCOPE)
endfunction()

# Every C++ target under <dir> that links Qt and has no precompiled header yet reuses the core
# or the widgets one. Called once, after every target is defined.
function(soramado_use_precompiled_headers dir)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR own OR reused OR target MATCHES "^soramado_pch_")
      continue()
    endif()
    soramado_qt_use(${target} use)
    if(use STREQUAL "CORE")
      target_precompile_headers(${target} REUSE_FROM soramado_pch_core)
    elseif(use STREQUAL "WIDGETS")
      target_precompile_headers(${target} REUSE_FROM soramado_pch_widgets)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    soramado_use_precompiled_headers(${subdir})
  endforeach()
endfunction()
