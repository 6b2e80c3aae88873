; Setup's own texts in SimpChinese; NSIS's SimpChinese language file words its pages.

LangString ModeTitle ${LANG_SIMPCHINESE} "安装类型"
LangString ModeSubtitle ${LANG_SIMPCHINESE} "选择此计算机上哪些用户可以使用 ${PRODUCT}。"
LangString ModeJustMeText ${LANG_SIMPCHINESE} "仅我自己(&M)"
LangString ModeAllUsersText ${LANG_SIMPCHINESE} "此计算机的所有用户(&A)"
LangString DirectoryTop ${LANG_SIMPCHINESE} "请将 ${PRODUCT} 安装到 Zantrope 播放器所在的文件夹(包含 vlc.exe 的文件夹)：“边下边播”会从 ${PRODUCT} 所在的文件夹启动播放器。$\r$\n$\r$\n如果安装程序找到了播放器的文件夹，会建议使用该文件夹。"
LangString NoPlayer ${LANG_SIMPCHINESE} "以下文件夹中没有 vlc.exe：$\r$\n$INSTDIR$\r$\n$\r$\n“边下边播”会从 ${PRODUCT} 所在的文件夹启动 Zantrope 播放器，因此在播放器放入此文件夹之前无法使用。“仅下载”在任何情况下都可用。$\r$\n$\r$\n仍要安装到此处吗？"
LangString NotWritable ${LANG_SIMPCHINESE} "安装程序无法写入以下文件夹：$\r$\n$INSTDIR$\r$\n$\r$\n请选择其他文件夹，或以管理员身份运行安装程序来为所有用户安装。"
LangString NeedsAdmin ${LANG_SIMPCHINESE} "为所有用户安装 ${PRODUCT} 需要管理员权限。请以管理员身份运行安装程序。"
LangString UnNeedsAdmin ${LANG_SIMPCHINESE} "${PRODUCT} 是为所有用户安装的。请以管理员身份运行卸载程序来删除它。"
