; Setup's own texts in PortugueseBR; NSIS's PortugueseBR language file words its pages.

LangString ModeTitle ${LANG_PORTUGUESEBR} "Tipo de instalação"
LangString ModeSubtitle ${LANG_PORTUGUESEBR} "Escolha quem pode usar o ${PRODUCT} neste computador."
LangString ModeJustMeText ${LANG_PORTUGUESEBR} "Somente para &mim"
LangString ModeAllUsersText ${LANG_PORTUGUESEBR} "&Todos os usuários deste computador"
LangString DirectoryTop ${LANG_PORTUGUESEBR} "Instale o ${PRODUCT} na pasta do player Zantrope (a pasta que contém o vlc.exe): Assistir && baixar inicia o player a partir da pasta do ${PRODUCT}.$\r$\n$\r$\nO instalador sugere a pasta do player quando encontra uma."
LangString NoPlayer ${LANG_PORTUGUESEBR} "Não há vlc.exe em$\r$\n$INSTDIR$\r$\n$\r$\nAssistir & baixar inicia o player Zantrope a partir da pasta do ${PRODUCT}, então não funcionará até que o player esteja nesta pasta. Só baixar funciona de qualquer forma.$\r$\n$\r$\nInstalar aqui mesmo assim?"
LangString NotWritable ${LANG_PORTUGUESEBR} "O instalador não pode gravar em$\r$\n$INSTDIR$\r$\n$\r$\nEscolha outra pasta ou execute o instalador como administrador para instalar para todos os usuários."
LangString NeedsAdmin ${LANG_PORTUGUESEBR} "Instalar o ${PRODUCT} para todos os usuários requer direitos de administrador. Execute o instalador como administrador."
LangString UnNeedsAdmin ${LANG_PORTUGUESEBR} "O ${PRODUCT} foi instalado para todos os usuários. Execute o desinstalador como administrador para removê-lo."
