; Setup's own texts in Japanese; NSIS's Japanese language file words its pages.

LangString ModeTitle ${LANG_JAPANESE} "インストールの種類"
LangString ModeSubtitle ${LANG_JAPANESE} "このコンピューターで ${PRODUCT} を使用できるユーザーを選んでください。"
LangString ModeJustMeText ${LANG_JAPANESE} "自分のみ(&M)"
LangString ModeAllUsersText ${LANG_JAPANESE} "このコンピューターのすべてのユーザー(&A)"
LangString DirectoryTop ${LANG_JAPANESE} "${PRODUCT} を Zantrope プレーヤーのフォルダー (vlc.exe があるフォルダー) にインストールしてください。「再生&&ダウンロード」は ${PRODUCT} と同じフォルダーからプレーヤーを起動します。$\r$\n$\r$\nプレーヤーのフォルダーが見つかった場合は、そのフォルダーが提案されます。"
LangString NoPlayer ${LANG_JAPANESE} "次のフォルダーに vlc.exe がありません:$\r$\n$INSTDIR$\r$\n$\r$\n「再生&ダウンロード」は ${PRODUCT} と同じフォルダーから Zantrope プレーヤーを起動するため、プレーヤーがこのフォルダーに置かれるまで動作しません。「ダウンロードのみ」はどちらの場合も動作します。$\r$\n$\r$\nこのままここにインストールしますか？"
LangString NotWritable ${LANG_JAPANESE} "次のフォルダーに書き込めません:$\r$\n$INSTDIR$\r$\n$\r$\n別のフォルダーを選ぶか、すべてのユーザー用にインストールする場合はセットアップを管理者として実行してください。"
LangString NeedsAdmin ${LANG_JAPANESE} "すべてのユーザー用に ${PRODUCT} をインストールするには管理者権限が必要です。セットアップを管理者として実行してください。"
LangString UnNeedsAdmin ${LANG_JAPANESE} "${PRODUCT} はすべてのユーザー用にインストールされています。削除するには、アンインストーラーを管理者として実行してください。"
