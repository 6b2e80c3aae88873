; Setup's own texts in French; NSIS's French language file words its pages.

LangString ModeTitle ${LANG_FRENCH} "Type d'installation"
LangString ModeSubtitle ${LANG_FRENCH} "Choisissez qui peut utiliser ${PRODUCT} sur cet ordinateur."
LangString ModeJustMeText ${LANG_FRENCH} "Pour &moi uniquement"
LangString ModeAllUsersText ${LANG_FRENCH} "&Tous les utilisateurs de cet ordinateur"
LangString DirectoryTop ${LANG_FRENCH} "Installez ${PRODUCT} dans le dossier du lecteur Zantrope (le dossier qui contient vlc.exe) : Lire && télécharger démarre le lecteur depuis le dossier de ${PRODUCT}.$\r$\n$\r$\nLe programme d'installation propose le dossier du lecteur s'il en trouve un."
LangString NoPlayer ${LANG_FRENCH} "Il n'y a pas de vlc.exe dans$\r$\n$INSTDIR$\r$\n$\r$\nLire & télécharger démarre le lecteur Zantrope depuis le dossier de ${PRODUCT} : cela ne fonctionnera pas tant que le lecteur ne sera pas dans ce dossier. Télécharger fonctionne dans tous les cas.$\r$\n$\r$\nInstaller ici quand même ?"
LangString NotWritable ${LANG_FRENCH} "Le programme d'installation ne peut pas écrire dans$\r$\n$INSTDIR$\r$\n$\r$\nChoisissez un autre dossier, ou exécutez le programme d'installation en tant qu'administrateur pour installer pour tous les utilisateurs."
LangString NeedsAdmin ${LANG_FRENCH} "L'installation de ${PRODUCT} pour tous les utilisateurs nécessite des droits d'administrateur. Exécutez le programme d'installation en tant qu'administrateur."
LangString UnNeedsAdmin ${LANG_FRENCH} "${PRODUCT} a été installé pour tous les utilisateurs. Exécutez son programme de désinstallation en tant qu'administrateur pour le supprimer."
