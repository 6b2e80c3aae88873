; Setup's own texts in Russian; NSIS's Russian language file words its pages.

LangString ModeTitle ${LANG_RUSSIAN} "Тип установки"
LangString ModeSubtitle ${LANG_RUSSIAN} "Выберите, кто сможет использовать ${PRODUCT} на этом компьютере."
LangString ModeJustMeText ${LANG_RUSSIAN} "Только для &меня"
LangString ModeAllUsersText ${LANG_RUSSIAN} "Для &всех пользователей этого компьютера"
LangString DirectoryTop ${LANG_RUSSIAN} "Установите ${PRODUCT} в папку проигрывателя Zantrope (папку, где лежит vlc.exe): кнопка «Смотреть сразу» запускает проигрыватель из папки ${PRODUCT}.$\r$\n$\r$\nПрограмма установки предлагает папку проигрывателя, если находит её."
LangString NoPlayer ${LANG_RUSSIAN} "В папке$\r$\n$INSTDIR$\r$\nнет vlc.exe.$\r$\n$\r$\nКнопка «Смотреть сразу» запускает проигрыватель Zantrope из папки ${PRODUCT}, поэтому она не будет работать, пока проигрыватель не окажется в этой папке. «Только скачать» работает в любом случае.$\r$\n$\r$\nВсё равно установить сюда?"
LangString NotWritable ${LANG_RUSSIAN} "Программа установки не может записывать в папку$\r$\n$INSTDIR$\r$\n$\r$\nВыберите другую папку или запустите установку от имени администратора, чтобы установить для всех пользователей."
LangString NeedsAdmin ${LANG_RUSSIAN} "Для установки ${PRODUCT} для всех пользователей нужны права администратора. Запустите установку от имени администратора."
LangString UnNeedsAdmin ${LANG_RUSSIAN} "${PRODUCT} установлен для всех пользователей. Чтобы удалить его, запустите программу удаления от имени администратора."
