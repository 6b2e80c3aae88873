; Setup's own texts in Spanish; NSIS's Spanish language file words its pages.

LangString ModeTitle ${LANG_SPANISH} "Tipo de instalación"
LangString ModeSubtitle ${LANG_SPANISH} "Elija quién puede usar ${PRODUCT} en este equipo."
LangString ModeJustMeText ${LANG_SPANISH} "Solo para &mí"
LangString ModeAllUsersText ${LANG_SPANISH} "&Todos los usuarios de este equipo"
LangString DirectoryTop ${LANG_SPANISH} "Instale ${PRODUCT} en la carpeta del reproductor Zantrope (la carpeta que contiene vlc.exe): Ver && descargar inicia el reproductor desde la carpeta de ${PRODUCT}.$\r$\n$\r$\nEl programa de instalación propone la carpeta del reproductor si encuentra una."
LangString NoPlayer ${LANG_SPANISH} "No hay ningún vlc.exe en$\r$\n$INSTDIR$\r$\n$\r$\nVer & descargar inicia el reproductor Zantrope desde la carpeta de ${PRODUCT}, así que no funcionará hasta que el reproductor esté en esta carpeta. Solo descargar funciona en cualquier caso.$\r$\n$\r$\n¿Instalar aquí de todos modos?"
LangString NotWritable ${LANG_SPANISH} "El programa de instalación no puede escribir en$\r$\n$INSTDIR$\r$\n$\r$\nElija otra carpeta o ejecute la instalación como administrador para instalar para todos los usuarios."
LangString NeedsAdmin ${LANG_SPANISH} "Instalar ${PRODUCT} para todos los usuarios requiere derechos de administrador. Ejecute la instalación como administrador."
LangString UnNeedsAdmin ${LANG_SPANISH} "${PRODUCT} se instaló para todos los usuarios. Ejecute su desinstalador como administrador para quitarlo."
