; Setup's own texts in Dutch; NSIS's Dutch language file words its pages.

LangString ModeTitle ${LANG_DUTCH} "Installatietype"
LangString ModeSubtitle ${LANG_DUTCH} "Kies wie ${PRODUCT} op deze computer kan gebruiken."
LangString ModeJustMeText ${LANG_DUTCH} "Alleen voor &mij"
LangString ModeAllUsersText ${LANG_DUTCH} "&Alle gebruikers van deze computer"
LangString DirectoryTop ${LANG_DUTCH} "Installeer ${PRODUCT} in de map van de Zantrope-speler (de map met vlc.exe): Direct afspelen start de speler vanuit de map van ${PRODUCT}.$\r$\n$\r$\nSetup stelt de map van de speler voor als het er een vindt."
LangString NoPlayer ${LANG_DUTCH} "Er staat geen vlc.exe in$\r$\n$INSTDIR$\r$\n$\r$\nDirect afspelen start de Zantrope-speler vanuit de map van ${PRODUCT}, dus het werkt pas als de speler in deze map staat. Downloaden werkt hoe dan ook.$\r$\n$\r$\nToch hier installeren?"
LangString NotWritable ${LANG_DUTCH} "Setup kan niet schrijven naar$\r$\n$INSTDIR$\r$\n$\r$\nKies een andere map of voer Setup uit als administrator om voor alle gebruikers te installeren."
LangString NeedsAdmin ${LANG_DUTCH} "Voor het installeren van ${PRODUCT} voor alle gebruikers zijn administratorrechten nodig. Voer Setup uit als administrator."
LangString UnNeedsAdmin ${LANG_DUTCH} "${PRODUCT} is voor alle gebruikers geïnstalleerd. Voer het verwijderprogramma uit als administrator om het te verwijderen."
