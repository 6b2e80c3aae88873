; Setup's own texts in German; NSIS's German language file words its pages.

LangString ModeTitle ${LANG_GERMAN} "Installationsart"
LangString ModeSubtitle ${LANG_GERMAN} "Wählen Sie, wer ${PRODUCT} auf diesem Computer nutzen kann."
LangString ModeJustMeText ${LANG_GERMAN} "Nur &ich"
LangString ModeAllUsersText ${LANG_GERMAN} "&Alle Benutzer dieses Computers"
LangString DirectoryTop ${LANG_GERMAN} "Installieren Sie ${PRODUCT} in den Ordner des Zantrope-Players (den Ordner mit vlc.exe): Abspielen && Laden startet den Player aus dem Ordner von ${PRODUCT}.$\r$\n$\r$\nSetup schlägt den Ordner des Players vor, wenn es einen findet."
LangString NoPlayer ${LANG_GERMAN} "In$\r$\n$INSTDIR$\r$\ngibt es keine vlc.exe.$\r$\n$\r$\nAbspielen & Laden startet den Zantrope-Player aus dem Ordner von ${PRODUCT}; es funktioniert erst, wenn der Player in diesem Ordner liegt. Nur herunterladen funktioniert in jedem Fall.$\r$\n$\r$\nTrotzdem hier installieren?"
LangString NotWritable ${LANG_GERMAN} "Setup kann nicht in$\r$\n$INSTDIR$\r$\nschreiben.$\r$\n$\r$\nWählen Sie einen anderen Ordner, oder starten Sie Setup als Administrator, um für alle Benutzer zu installieren."
LangString NeedsAdmin ${LANG_GERMAN} "Die Installation von ${PRODUCT} für alle Benutzer braucht Administratorrechte. Starten Sie Setup als Administrator."
LangString UnNeedsAdmin ${LANG_GERMAN} "${PRODUCT} wurde für alle Benutzer installiert. Starten Sie die Deinstallation als Administrator, um es zu entfernen."
