# Fails when a source file includes a header from a higher layer. Each folder under src/ sits on
# one tier and may include its own tier and those below; folders on the same tier do not include
# each other. Run as: cmake -DSOURCE_DIR=<src> -P include_tiers.cmake
#
# The tier order, lowest first (also in docs/ARCHITECTURE.md):
#   0 base       language, clock, scheduler, randomness, logging
#   1 platform   the Linux layers: store, input, desktop, shell, x11, evdev, audio
#   2 model      settings, statistics, themes, styles, sounds, key positions, presets
#   3 sound      synthesis and the sound engine
#   3 hotkeys    shortcut bindings and their registry
#   4 animation  the animation model, canvas, renderers, previews
#   5 share      the poster and the recommendation text
#   5 update     the self-updater
#   6 settings   the settings panel
#   7 app        entry, delegate, keyboard monitor: the composition root
set(tiers base 0 platform 1 model 2 sound 3 hotkeys 3 animation 4 share 5 update 5 settings 6 app 7)

function(tier_of folder out)
    list(FIND tiers ${folder} index)
    if(index EQUAL -1)
        set(${out} "" PARENT_SCOPE)
    else()
        math(EXPR value_index "${index} + 1")
        list(GET tiers ${value_index} value)
        set(${out} ${value} PARENT_SCOPE)
    endif()
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder ${source})
    tier_of(${folder} own_tier)
    if(own_tier STREQUAL "")
        list(APPEND violations "${source}: folder ${folder} has no tier")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z0-9_]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z0-9_]+)/.*" "\\1" included ${line})
        if(included STREQUAL folder)
            continue()
        endif()
        tier_of(${included} included_tier)
        if(included_tier STREQUAL "")
            continue()  # generated headers and the like
        endif()
        if(NOT included_tier LESS own_tier)
            list(APPEND violations "${source} (${folder}, tier ${own_tier}) includes ${line} (tier ${included_tier})")
        endif()
    endforeach()
endforeach()
# Only the X11 backend speaks to the X server.
foreach(source IN LISTS sources)
    if(source MATCHES "^platform/x11/")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} x_includes REGEX "^#include <(X11|xcb|xkbcommon)/")
    foreach(line IN LISTS x_includes)
        list(APPEND violations "${source} outside platform/x11 includes ${line}")
    endforeach()
endforeach()
if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes that climb the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down the layers")
