# Compiles one .po file into a .mo file with msgfmt, keeping the POT-Creation-Date field.
#   cmake -DMSGFMT=... -DPO=in.po -DMO=out.mo [-DENDIANNESS=big|little]
#         [-DMSGCMP=... -DPOT=template.pot] [-DPROJECT_ID="Quorvane 1.2.3.4"] -P CompileCatalogue.cmake
# PROJECT_ID, when given, is the catalogue's Project-Id-Version: the build's own version,
# whatever version the translators last merged.
# With a template, a catalogue that lacks one of its texts, leaves one untranslated or marks
# one fuzzy fails: a half-translated window is never built. msgfmt --check fails on printf
# placeholders that differ from the text's.
if(POT)
  execute_process(COMMAND "${MSGCMP}" "${PO}" "${POT}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PO} lacks translations of texts in ${POT} (or has fuzzy ones): "
                        "run scripts/update-po.sh and translate them")
  endif()
endif()
# msgfmt (since gettext 0.19.8) leaves POT-Creation-Date out of .mo files, yet the program
# reads it to tell whether a catalogue is in use. So msgfmt gets a copy whose header spells
# the field "Pot-Creation-Date", which it keeps; the program's reader compares header field
# names without regard to case and finds it.
file(READ "${PO}" text)
string(REGEX REPLACE "(^|\n)\"POT-Creation-Date:" "\\1\"Pot-Creation-Date:" text "${text}")
if(PROJECT_ID)
  string(REGEX REPLACE "(^|\n)\"Project-Id-Version: [^\n]*\\\\n\"" "\\1\"Project-Id-Version: ${PROJECT_ID}\\\\n\"" text "${text}")
endif()
set(copy "${MO}.source.po")
file(WRITE "${copy}" "${text}")
set(options --check)
if(ENDIANNESS)
  list(APPEND options --endianness=${ENDIANNESS})
endif()
execute_process(COMMAND "${MSGFMT}" ${options} -o "${MO}" "${copy}" RESULT_VARIABLE result)
file(REMOVE "${copy}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msgfmt failed on ${PO}")
endif()
