; Setup's own texts in Italian; NSIS's Italian language file words its pages.

LangString ModeTitle ${LANG_ITALIAN} "Tipo di installazione"
LangString ModeSubtitle ${LANG_ITALIAN} "Scegli chi può usare ${PRODUCT} su questo computer."
LangString ModeJustMeText ${LANG_ITALIAN} "Solo per &me"
LangString ModeAllUsersText ${LANG_ITALIAN} "&Tutti gli utenti di questo computer"
LangString DirectoryTop ${LANG_ITALIAN} "Installa ${PRODUCT} nella cartella del lettore Zantrope (la cartella che contiene vlc.exe): Guarda && scarica avvia il lettore dalla cartella di ${PRODUCT}.$\r$\n$\r$\nIl programma di installazione propone la cartella del lettore se ne trova una."
LangString NoPlayer ${LANG_ITALIAN} "Non c'è nessun vlc.exe in$\r$\n$INSTDIR$\r$\n$\r$\nGuarda & scarica avvia il lettore Zantrope dalla cartella di ${PRODUCT}, quindi non funzionerà finché il lettore non si trova in questa cartella. Solo download funziona in ogni caso.$\r$\n$\r$\nInstallare qui comunque?"
LangString NotWritable ${LANG_ITALIAN} "Il programma di installazione non può scrivere in$\r$\n$INSTDIR$\r$\n$\r$\nScegli un'altra cartella oppure esegui l'installazione come amministratore per installare per tutti gli utenti."
LangString NeedsAdmin ${LANG_ITALIAN} "Per installare ${PRODUCT} per tutti gli utenti servono i diritti di amministratore. Esegui l'installazione come amministratore."
LangString UnNeedsAdmin ${LANG_ITALIAN} "${PRODUCT} è stato installato per tutti gli utenti. Esegui il programma di disinstallazione come amministratore per rimuoverlo."
