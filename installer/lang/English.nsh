; Setup's own texts in English; NSIS's English language file words its pages.

LangString ModeTitle ${LANG_ENGLISH} "Installation type"
LangString ModeSubtitle ${LANG_ENGLISH} "Choose who can use ${PRODUCT} on this computer."
LangString ModeJustMeText ${LANG_ENGLISH} "Only &me"
LangString ModeAllUsersText ${LANG_ENGLISH} "&All users of this computer"
LangString DirectoryTop ${LANG_ENGLISH} "Install ${PRODUCT} in the folder of the Zantrope player (the folder that holds vlc.exe): Play && Download starts the player from ${PRODUCT}'s own folder.$\r$\n$\r$\nSetup proposes the player's folder when it finds one."
LangString NoPlayer ${LANG_ENGLISH} "There is no vlc.exe in$\r$\n$INSTDIR$\r$\n$\r$\nPlay & Download starts the Zantrope player from ${PRODUCT}'s own folder, so it will not work until the player is in this folder. Download only works either way.$\r$\n$\r$\nInstall here anyway?"
LangString NotWritable ${LANG_ENGLISH} "Setup cannot write to$\r$\n$INSTDIR$\r$\n$\r$\nChoose another folder, or run Setup as administrator to install for all users."
LangString NeedsAdmin ${LANG_ENGLISH} "Installing ${PRODUCT} for all users needs administrator rights. Run Setup as administrator."
LangString UnNeedsAdmin ${LANG_ENGLISH} "${PRODUCT} was installed for all users. Run its uninstaller as administrator to remove it."
