; Setup's own texts in Polish; NSIS's Polish language file words its pages.

LangString ModeTitle ${LANG_POLISH} "Typ instalacji"
LangString ModeSubtitle ${LANG_POLISH} "Wybierz, kto może używać programu ${PRODUCT} na tym komputerze."
LangString ModeJustMeText ${LANG_POLISH} "Tylko dla &mnie"
LangString ModeAllUsersText ${LANG_POLISH} "Dla wszystkich &użytkowników tego komputera"
LangString DirectoryTop ${LANG_POLISH} "Zainstaluj ${PRODUCT} w folderze odtwarzacza Zantrope (folderze z plikiem vlc.exe): Oglądaj && pobieraj uruchamia odtwarzacz z folderu programu ${PRODUCT}.$\r$\n$\r$\nInstalator proponuje folder odtwarzacza, jeśli go znajdzie."
LangString NoPlayer ${LANG_POLISH} "W folderze$\r$\n$INSTDIR$\r$\nnie ma pliku vlc.exe.$\r$\n$\r$\nOglądaj & pobieraj uruchamia odtwarzacz Zantrope z folderu programu ${PRODUCT}, więc nie zadziała, dopóki odtwarzacz nie znajdzie się w tym folderze. Tylko pobierz działa w każdym przypadku.$\r$\n$\r$\nZainstalować tutaj mimo to?"
LangString NotWritable ${LANG_POLISH} "Instalator nie może zapisywać w folderze$\r$\n$INSTDIR$\r$\n$\r$\nWybierz inny folder lub uruchom instalator jako administrator, aby zainstalować dla wszystkich użytkowników."
LangString NeedsAdmin ${LANG_POLISH} "Instalacja programu ${PRODUCT} dla wszystkich użytkowników wymaga uprawnień administratora. Uruchom instalator jako administrator."
LangString UnNeedsAdmin ${LANG_POLISH} "Program ${PRODUCT} zainstalowano dla wszystkich użytkowników. Aby go usunąć, uruchom deinstalator jako administrator."
