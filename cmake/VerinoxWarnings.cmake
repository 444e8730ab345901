# SPDX-License-Identifier: Apache-2.0

# Warning and sanitizer flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(VERINOX_WERROR)
    add_compile_options(-Werror)
endif()

if(VERINOX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The standard library's own checks (bounds of operator[], front() of an empty container).
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# The core's own code is held to stricter warnings than the code that includes Qt or the
# test frameworks, whose headers would not pass them.
# -Wnon-virtual-dtor is left out for Windows: the COM interface declarations must have no
# virtual destructor (it would take a slot of the interface's table; COM objects are released,
# never deleted).
add_library(verinox_strict INTERFACE)
target_compile_options(verinox_strict INTERFACE -Wshadow -Wconversion -Wold-style-cast
                                                $<$<NOT:$<BOOL:${WIN32}>>:-Wnon-virtual-dtor>)

# verinox_layer(NAME SOURCES... LINKS ...): a static library for one core layer, the folder
# it is declared in. Its include path holds that folder alone (as "folder/header.h", through a
# link in the build tree), and the layers it links bring theirs: a header of a layer above, or
# of one it does not use, is not found, so an upward include fails to compile.
function(verinox_layer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(include_root ${PROJECT_BINARY_DIR}/layers/${name})
    get_filename_component(link_parent ${include_root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_include_directories(${name} PUBLIC ${include_root})
        target_link_libraries(${name} PUBLIC ${ARG_LINKS})
        target_link_libraries(${name} PRIVATE verinox_strict)
    else()
        # A layer with headers only (or none yet).
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${include_root})
        target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
endfunction()
