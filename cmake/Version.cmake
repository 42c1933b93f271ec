# The version of every build: major.minor from the project() line of the top CMakeLists.txt,
# the only place that holds them, and a third field that grows with every commit, the
# number of commits up to HEAD. An MSI built from a later commit of main thus has a higher
# version than one built from an earlier commit, and upgrades it.
#
# Outside a git checkout (a source archive) the third field and the commit come from a file
# VERSION in the source folder, when there is one: one line "major.minor.build commit", as
# docs/installing.md says (Building the package). Without either, the build
# is numbered major.minor.0 with the commit "unknown", and configuring says so.
#
# DOZEWARDEN_BUILD_NUMBER, when set, overrides the third field (the installer tests use it
# to build a package one version higher from the same tree).
#
# Sets DOZEWARDEN_VERSION (major.minor.build), DOZEWARDEN_VERSION_BUILD, DOZEWARDEN_COMMIT
# (the abbreviated commit, "unknown" where none is known) and DOZEWARDEN_VERSION_SOURCE
# ("git", "VERSION file" or "none").
set(DOZEWARDEN_BUILD_NUMBER "" CACHE STRING
    "The third field of the version; empty: the number of commits up to HEAD")

function(dozewarden_read_version)
    set(build "")
    set(commit "")
    set(source none)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        RESULT_VARIABLE count_result OUTPUT_VARIABLE count
                        ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=10 HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        RESULT_VARIABLE commit_result OUTPUT_VARIABLE head
                        ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(count_result EQUAL 0 AND commit_result EQUAL 0 AND count MATCHES "^[0-9]+$")
            set(build ${count})
            set(commit ${head})
            set(source git)
            # A shallow clone holds only the last commits: its count is too small, and a
            # package of it would not upgrade one built from the whole history.
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --is-shallow-repository
                            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                            OUTPUT_VARIABLE shallow ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(shallow STREQUAL "true")
                message(WARNING "Dozewarden: this is a shallow clone, so the build number "
                                "(${count}) counts only the commits it holds; fetch the whole "
                                "history (git fetch --unshallow) before building a release")
            endif()
            # A new commit or a checkout of another one configures again, so that the
            # number follows HEAD.
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                            OUTPUT_VARIABLE git_dir ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(EXISTS "${git_dir}/logs/HEAD")
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                             CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
            endif()
        endif()
    endif()
    if(source STREQUAL "none" AND EXISTS ${PROJECT_SOURCE_DIR}/VERSION)
        file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION line LIMIT_COUNT 1)
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                     CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/VERSION)
        set(pattern "^${PROJECT_VERSION_MAJOR}\\.${PROJECT_VERSION_MINOR}\\.([0-9]+)( +([0-9a-f]+))?$")
        if(line MATCHES "${pattern}")
            set(build ${CMAKE_MATCH_1})
            set(commit ${CMAKE_MATCH_3})
            set(source "VERSION file")
        else()
            message(WARNING "VERSION says '${line}', not '${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.N COMMIT'; it is ignored")
        endif()
    endif()
    if(source STREQUAL "none")
        set(build 0)
        message(WARNING "Dozewarden: neither a git checkout nor a VERSION file gives the build "
                        "number; this build is ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0 "
                        "of an unknown commit, and an MSI of it upgrades nothing")
    endif()
    if(NOT DOZEWARDEN_BUILD_NUMBER STREQUAL "")
        set(build ${DOZEWARDEN_BUILD_NUMBER})
    endif()
    if(commit STREQUAL "")
        set(commit unknown)
    endif()
    # File versions and the MSI's ProductVersion hold at most 65535 in the third field.
    if(NOT build MATCHES "^[0-9]+$" OR build GREATER 65535)
        message(FATAL_ERROR "The build number '${build}' is not a whole number from 0 to 65535")
    endif()
    math(EXPR build "${build}")  # no leading zeros
    set(DOZEWARDEN_VERSION_BUILD ${build} PARENT_SCOPE)
    set(DOZEWARDEN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${build} PARENT_SCOPE)
    set(DOZEWARDEN_COMMIT ${commit} PARENT_SCOPE)
    set(DOZEWARDEN_VERSION_SOURCE ${source} PARENT_SCOPE)
endfunction()

dozewarden_read_version()
message(STATUS "Dozewarden ${DOZEWARDEN_VERSION}, commit ${DOZEWARDEN_COMMIT} (from: ${DOZEWARDEN_VERSION_SOURCE})")

# dozewarden_program_resources(<target> RC <file.rc> MANIFEST <file.manifest.in>
#                               FOLDER <folder> VERSION <major.minor.build> COMMIT <commit>
#                               [INCLUDES <folders>...] [DEPENDS <files>...])
# An OBJECT library <target> of a program's resources: the .rc compiled with the version.h
# and manifest of the given version, written into <folder>. The .rc finds the strings' ids
# of src/win32/common/BuildText.h and the files of INCLUDES; DEPENDS names what else it
# pulls in (windres has no dependency output).
function(dozewarden_program_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 res "" "RC;MANIFEST;FOLDER;VERSION;COMMIT" "INCLUDES;DEPENDS")
    string(REPLACE "." ";" fields ${res_VERSION})
    list(GET fields 0 DOZEWARDEN_V_MAJOR)
    list(GET fields 1 DOZEWARDEN_V_MINOR)
    list(GET fields 2 DOZEWARDEN_V_BUILD)
    set(DOZEWARDEN_V_TEXT ${res_VERSION})
    set(DOZEWARDEN_V_COMMIT ${res_COMMIT})
    configure_file(${PROJECT_SOURCE_DIR}/src/win32/resources/version.h.in
                   ${res_FOLDER}/version.h @ONLY)
    cmake_path(GET res_MANIFEST STEM LAST_ONLY manifest)
    configure_file(${res_MANIFEST} ${res_FOLDER}/${manifest} @ONLY)
    add_library(${target} OBJECT ${res_RC})
    target_include_directories(${target} PRIVATE ${res_FOLDER} ${res_INCLUDES}
                               ${PROJECT_SOURCE_DIR}/src/win32/common)
    set(depends ${res_FOLDER}/version.h ${res_FOLDER}/${manifest}
        ${PROJECT_SOURCE_DIR}/src/win32/common/BuildText.h ${res_DEPENDS})
    set_source_files_properties(${res_RC} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
