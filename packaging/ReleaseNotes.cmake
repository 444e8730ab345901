# SPDX-License-Identifier: Apache-2.0

# verinox_release_notes(CHANGELOG VERSION MAINTAINER OUT_DATE OUT_DEBIAN OUT_APPSTREAM)
#
# Reads the releases of CHANGELOG (CHANGELOG.md, in the Keep a Changelog form: a heading
# "## [VERSION] - YYYY-MM-DD" per release, newest first, each entry one "- " line) and sets
#   OUT_DATE       the date of VERSION (YYYY-MM-DD); an error when the file has no such release,
#                  so that a version is never shipped without its entry,
#   OUT_DEBIAN     the whole Debian changelog of a native package named verinox, one entry per
#                  release, signed by MAINTAINER,
#   OUT_APPSTREAM  the <release> elements of the AppStream metadata, newest first.
# Backticks are left out of the entries; "Unreleased" is no release.
function(verinox_release_notes changelog version maintainer out_date out_debian out_appstream)
    file(READ ${changelog} text)
    # One list element per line: semicolons and brackets would split or join elements.
    string(REPLACE ";" "@semicolon@" text "${text}")
    string(REPLACE "[" "@open@" text "${text}")
    string(REPLACE "]" "@close@" text "${text}")
    string(REPLACE "`" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")

    set(releases "")
    set(current "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^## @open@([^@]+)@close@ - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(current ${CMAKE_MATCH_1})
            list(APPEND releases ${current})
            set(date_${current} ${CMAKE_MATCH_2})
            set(items_${current} "")
        elseif(line MATCHES "^## ")
            set(current "") # Unreleased, or a heading without a date
        elseif(current AND line MATCHES "^- (.+)$")
            list(APPEND items_${current} "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT version IN_LIST releases)
        message(FATAL_ERROR "${changelog} has no release ${version} (a heading "
                            "\"## [${version}] - YYYY-MM-DD\"): add what it brings there")
    endif()

    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(weekdays Sat Sun Mon Tue Wed Thu Fri)
    set(debian "")
    set(appstream "")
    foreach(release IN LISTS releases)
        string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" ignored ${date_${release}})
        set(year ${CMAKE_MATCH_1})
        set(month ${CMAKE_MATCH_2})
        set(day ${CMAKE_MATCH_3})
        # The day of the week (Zeller's congruence, January and February counted as months 13
        # and 14 of the year before): the Debian changelog names it, and it must be right.
        set(m ${month})
        set(y ${year})
        if(m LESS 3)
            math(EXPR m "${m} + 12")
            math(EXPR y "${y} - 1")
        endif()
        math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 \
                           + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
        list(GET weekdays ${weekday} weekday_name)
        math(EXPR month_index "${month} - 1")
        list(GET months ${month_index} month_name)

        string(APPEND debian "verinox (${release}) unstable; urgency=medium\n\n")
        string(APPEND appstream "    <release version=\"${release}\" date=\"${date_${release}}\">\n"
                                "      <description>\n        <ul>\n")
        foreach(item IN LISTS items_${release})
            # Debian: "  * " and the entry wrapped at 80 columns.
            string(REPLACE " " ";" words "${item}")
            set(entry "  *")
            set(width 3)
            foreach(word IN LISTS words)
                string(REGEX REPLACE "@(semicolon|open|close)@" "x" shown "${word}")
                string(LENGTH "${shown}" length)
                math(EXPR after "${width} + 1 + ${length}")
                if(after GREATER 80 AND width GREATER 4)
                    string(APPEND entry "\n   ")
                    math(EXPR after "4 + ${length}")
                endif()
                string(APPEND entry " ${word}")
                set(width ${after})
            endforeach()
            string(APPEND debian "${entry}\n")
            set(escaped "${item}")
            string(REPLACE "&" "&amp;" escaped "${escaped}")
            string(REPLACE "<" "&lt;" escaped "${escaped}")
            string(REPLACE ">" "&gt;" escaped "${escaped}")
            string(APPEND appstream "          <li>${escaped}</li>\n")
        endforeach()
        string(APPEND debian "\n -- ${maintainer}  ${weekday_name}, ${day} ${month_name} ${year} "
                             "12:00:00 +0000\n\n")
        string(APPEND appstream "        </ul>\n      </description>\n    </release>\n")
    endforeach()

    foreach(var debian appstream)
        string(REPLACE "@semicolon@" ";" ${var} "${${var}}")
        string(REPLACE "@open@" "[" ${var} "${${var}}")
        string(REPLACE "@close@" "]" ${var} "${${var}}")
    endforeach()
    string(STRIP "${debian}" debian)
    set(${out_date} ${date_${version}} PARENT_SCOPE)
    set(${out_debian} "${debian}\n" PARENT_SCOPE)
    set(${out_appstream} "${appstream}" PARENT_SCOPE)
endfunction()
