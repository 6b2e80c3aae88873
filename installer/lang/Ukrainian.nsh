; Setup's own texts in Ukrainian; NSIS's Ukrainian language file words its pages.

LangString ModeTitle ${LANG_UKRAINIAN} "Тип встановлення"
LangString ModeSubtitle ${LANG_UKRAINIAN} "Виберіть, хто зможе користуватися ${PRODUCT} на цьому комп'ютері."
LangString ModeJustMeText ${LANG_UKRAINIAN} "Лише для &мене"
LangString ModeAllUsersText ${LANG_UKRAINIAN} "Для &всіх користувачів цього комп'ютера"
LangString DirectoryTop ${LANG_UKRAINIAN} "Встановіть ${PRODUCT} у папку програвача Zantrope (папку, де лежить vlc.exe): кнопка «Дивитися одразу» запускає програвач із папки ${PRODUCT}.$\r$\n$\r$\nПрограма встановлення пропонує папку програвача, якщо знаходить її."
LangString NoPlayer ${LANG_UKRAINIAN} "У папці$\r$\n$INSTDIR$\r$\nнемає vlc.exe.$\r$\n$\r$\nКнопка «Дивитися одразу» запускає програвач Zantrope з папки ${PRODUCT}, тому вона не працюватиме, доки програвач не опиниться в цій папці. «Лише скачати» працює в будь-якому разі.$\r$\n$\r$\nВсе одно встановити сюди?"
LangString NotWritable ${LANG_UKRAINIAN} "Програма встановлення не може записувати в папку$\r$\n$INSTDIR$\r$\n$\r$\nВиберіть іншу папку або запустіть встановлення від імені адміністратора, щоб встановити для всіх користувачів."
LangString NeedsAdmin ${LANG_UKRAINIAN} "Для встановлення ${PRODUCT} для всіх користувачів потрібні права адміністратора. Запустіть встановлення від імені адміністратора."
LangString UnNeedsAdmin ${LANG_UKRAINIAN} "${PRODUCT} встановлено для всіх користувачів. Щоб видалити його, запустіть програму видалення від імені адміністратора."
