; Setup's own texts in Turkish; NSIS's Turkish language file words its pages.

LangString ModeTitle ${LANG_TURKISH} "Kurulum türü"
LangString ModeSubtitle ${LANG_TURKISH} "Bu bilgisayarda ${PRODUCT} uygulamasını kimlerin kullanabileceğini seçin."
LangString ModeJustMeText ${LANG_TURKISH} "Yalnızca &ben"
LangString ModeAllUsersText ${LANG_TURKISH} "Bu bilgisayarın &tüm kullanıcıları"
LangString DirectoryTop ${LANG_TURKISH} "${PRODUCT} uygulamasını Zantrope oynatıcısının klasörüne (vlc.exe dosyasının bulunduğu klasör) kurun: İzle && indir, oynatıcıyı ${PRODUCT} klasöründen başlatır.$\r$\n$\r$\nKurulum, oynatıcının klasörünü bulursa onu önerir."
LangString NoPlayer ${LANG_TURKISH} "Şu klasörde vlc.exe yok:$\r$\n$INSTDIR$\r$\n$\r$\nİzle & indir, Zantrope oynatıcısını ${PRODUCT} klasöründen başlatır; oynatıcı bu klasöre konana kadar çalışmaz. Yalnızca indir her durumda çalışır.$\r$\n$\r$\nYine de buraya kurulsun mu?"
LangString NotWritable ${LANG_TURKISH} "Kurulum şu klasöre yazamıyor:$\r$\n$INSTDIR$\r$\n$\r$\nBaşka bir klasör seçin veya tüm kullanıcılar için kurmak üzere Kurulum'u yönetici olarak çalıştırın."
LangString NeedsAdmin ${LANG_TURKISH} "${PRODUCT} uygulamasını tüm kullanıcılar için kurmak yönetici hakları gerektirir. Kurulum'u yönetici olarak çalıştırın."
LangString UnNeedsAdmin ${LANG_TURKISH} "${PRODUCT} tüm kullanıcılar için kurulmuş. Kaldırmak için kaldırma programını yönetici olarak çalıştırın."
