# Fails when a source file includes a header it may not. Run as:
#   cmake -DSOURCE_DIR=<src> -P include_tiers.cmake
# (also in docs/ARCHITECTURE.md, "Folders and layers")
#
# Each folder under src/ sits on one tier and may include its own folder and the tiers below;
# folders on the same tier do not include each other. Lowest first:
#   0 base       language, clock, scheduler, randomness, logging
#   1 platform   the Linux layers (below)
#   2 model      settings, statistics, themes, styles, sounds, key positions, presets
#   3 sound      synthesis and the sound engine
#   3 hotkeys    shortcut bindings and their registry
#   4 animation  the animation model, canvas, renderers, previews
#   5 share      the poster and the recommendation text
#   5 update     the self-updater
#   6 settings   the settings panel
#   7 app        entry, delegate, keyboard monitor, the session's backends: the composition root
#
# Inside platform/ each folder is a node of its own. The concerns hold what the rest of the
# program uses, interfaces included; they rank among themselves as the folders do (a concern
# includes base, its own folder and the concerns ranked below it, none of the same rank):
#   0 store      the settings file and caches
#   0 net        small documents fetched from the web
#   1 desktop    screens, the front window, power, autostart, the session
#   2 input      key sources, shortcut registration, key codes, key layouts
#   2 playback   the sound output
#   3 shell      the application's windows on the desktop
# The backends (x11, evdev, audio) implement those interfaces over a system library: one
# includes base, its own folder and any concern, never another backend. No concern and no
# folder above platform includes a backend: only app/ does, and hands the backends in.
#
# Only platform/x11 includes Xlib, xcb or xkbcommon.
cmake_minimum_required(VERSION 3.25)
set(tiers base 0 platform 1 model 2 sound 3 hotkeys 3 animation 4 share 5 update 5 settings 6 app 7)
set(concerns store 0 net 0 desktop 1 input 2 playback 2 shell 3)
set(backends x11 evdev audio)
set(composition_root app)

# The value after `key` in the list of pairs `pairs`, or "" when the key is not there.
function(value_of pairs key out)
    list(FIND ${pairs} ${key} index)
    if(index EQUAL -1)
        set(${out} "" PARENT_SCOPE)
    else()
        math(EXPR value_index "${index} + 1")
        list(GET ${pairs} ${value_index} value)
        set(${out} ${value} PARENT_SCOPE)
    endif()
endfunction()

# The node of a path under src/: "platform/<folder>" inside platform/, else the top folder.
function(node_of path out)
    if(path MATCHES "^platform/([a-z0-9_]+)/")
        set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        string(REGEX MATCH "^[a-z0-9_]+" folder ${path})
        set(${out} ${folder} PARENT_SCOPE)
    endif()
endfunction()

# "concern", "backend", "folder", or "" for a node that has no place.
function(kind_of node out)
    if(node MATCHES "^platform/(.*)$")
        set(sub ${CMAKE_MATCH_1})
        value_of(concerns ${sub} rank)
        if(NOT rank STREQUAL "")
            set(${out} concern PARENT_SCOPE)
        elseif(sub IN_LIST backends)
            set(${out} backend PARENT_SCOPE)
        else()
            set(${out} "" PARENT_SCOPE)
        endif()
    else()
        value_of(tiers ${node} tier)
        if(tier STREQUAL "" OR node STREQUAL "platform")
            set(${out} "" PARENT_SCOPE)
        else()
            set(${out} folder PARENT_SCOPE)
        endif()
    endif()
endfunction()

# The folder tier of a node: every platform node is on the platform tier.
function(tier_of node out)
    if(node MATCHES "^platform/")
        set(node platform)
    endif()
    value_of(tiers ${node} tier)
    set(${out} ${tier} PARENT_SCOPE)
endfunction()

# Why `from` may not include `to` (both nodes with a place), or "" when it may.
function(refusal from to out)
    set(reason "")
    kind_of(${from} from_kind)
    kind_of(${to} to_kind)
    tier_of(${from} from_tier)
    tier_of(${to} to_tier)
    if(to_kind STREQUAL "backend")
        if(NOT from STREQUAL composition_root)
            set(reason "${to} is a backend, which only ${composition_root}/ includes")
        endif()
    elseif(from_kind STREQUAL "concern" AND to_kind STREQUAL "concern")
        string(REGEX REPLACE "^platform/" "" from_sub ${from})
        string(REGEX REPLACE "^platform/" "" to_sub ${to})
        value_of(concerns ${from_sub} from_rank)
        value_of(concerns ${to_sub} to_rank)
        if(NOT to_rank LESS from_rank)
            set(reason "concern ${to} (rank ${to_rank}) is not below ${from} (rank ${from_rank})")
        endif()
    elseif(from_kind STREQUAL "backend" AND to_kind STREQUAL "concern")
        # The interfaces a backend implements.
    elseif(NOT to_tier LESS from_tier)
        set(reason "${to} (tier ${to_tier}) is not below ${from} (tier ${from_tier})")
    endif()
    set(${out} "${reason}" PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(source IN LISTS sources)
    node_of(${source} own)
    kind_of(${own} own_kind)
    if(own_kind STREQUAL "")
        list(APPEND violations "${source}: ${own} has no place in the layers")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z0-9_]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" path ${line})
        node_of(${path} included)
        if(included STREQUAL own)
            continue()
        endif()
        string(REGEX MATCH "^[a-z0-9_]+" top ${path})
        value_of(tiers ${top} top_tier)
        if(top_tier STREQUAL "")
            continue()  # generated headers and the like
        endif()
        kind_of(${included} included_kind)
        if(included_kind STREQUAL "")
            list(APPEND violations "${source} includes ${line}: ${included} has no place in the layers")
            continue()
        endif()
        refusal(${own} ${included} reason)
        if(NOT reason STREQUAL "")
            list(APPEND violations "${source} (${own}) includes ${line}: ${reason}")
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
    message(FATAL_ERROR "Includes that break the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down the layers and no backend is reached past app/")
