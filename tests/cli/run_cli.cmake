# SPDX-License-Identifier: Apache-2.0

# Runs verinox-cli once and checks its exit status and output.
#   CLI              path of the verinox-cli binary
#   ARGS             its arguments, separated by '|'
#   INPUT            standard input as text, or
#   INPUT_BYTES      standard input as decimal byte values separated by '|' (for bytes that are
#                    not UTF-8)
#   EXPECT_RC        the exit status
#   EXPECT_STDOUT    (optional) standard output, exactly
#   EXPECT_STDERR    (optional) a regular expression standard error must match
#   EXPECT_STDOUT_FILE (optional) a file standard output must equal, timings ("0.123 sec")
#                    aside
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" args "${ARGS}")
string(MD5 tag "${ARGS}${INPUT}${INPUT_BYTES}")
set(input_file "${CMAKE_CURRENT_BINARY_DIR}/run_cli_${tag}.in")
if(DEFINED INPUT_BYTES)
    string(REPLACE "|" ";" bytes "${INPUT_BYTES}")
    string(ASCII ${bytes} input)
else()
    set(input "${INPUT}")
endif()
file(WRITE "${input_file}" "${input}")

execute_process(COMMAND "${CLI}" ${args}
                INPUT_FILE "${input_file}"
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                RESULT_VARIABLE rc)
file(REMOVE "${input_file}")

if(NOT rc STREQUAL EXPECT_RC)
    message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT out STREQUAL EXPECT_STDOUT)
    message(FATAL_ERROR "stdout [${out}], expected [${EXPECT_STDOUT}]")
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "stderr [${err}] does not match [${EXPECT_STDERR}]")
endif()
if(DEFINED EXPECT_STDOUT_FILE)
    file(READ "${EXPECT_STDOUT_FILE}" expected)
    string(REGEX REPLACE "[0-9]+\\.[0-9][0-9][0-9] sec" "#.### sec" expected "${expected}")
    string(REGEX REPLACE "[0-9]+\\.[0-9][0-9][0-9] sec" "#.### sec" masked "${out}")
    if(NOT masked STREQUAL expected)
        message(FATAL_ERROR "stdout [${out}], expected the contents of ${EXPECT_STDOUT_FILE}")
    endif()
endif()
