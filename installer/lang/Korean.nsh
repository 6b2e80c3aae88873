; Setup's own texts in Korean; NSIS's Korean language file words its pages.

LangString ModeTitle ${LANG_KOREAN} "설치 유형"
LangString ModeSubtitle ${LANG_KOREAN} "이 컴퓨터에서 ${PRODUCT}을(를) 사용할 수 있는 사용자를 선택하세요."
LangString ModeJustMeText ${LANG_KOREAN} "나만(&M)"
LangString ModeAllUsersText ${LANG_KOREAN} "이 컴퓨터의 모든 사용자(&A)"
LangString DirectoryTop ${LANG_KOREAN} "${PRODUCT}을(를) Zantrope 플레이어 폴더(vlc.exe가 있는 폴더)에 설치하세요. '재생 && 다운로드'는 ${PRODUCT} 폴더에서 플레이어를 시작합니다.$\r$\n$\r$\n설치 프로그램이 플레이어 폴더를 찾으면 그 폴더를 제안합니다."
LangString NoPlayer ${LANG_KOREAN} "다음 폴더에 vlc.exe가 없습니다.$\r$\n$INSTDIR$\r$\n$\r$\n'재생 & 다운로드'는 ${PRODUCT} 폴더에서 Zantrope 플레이어를 시작하므로 플레이어가 이 폴더에 있어야 작동합니다. '다운로드만'은 어느 경우에나 작동합니다.$\r$\n$\r$\n그래도 여기에 설치하시겠습니까?"
LangString NotWritable ${LANG_KOREAN} "설치 프로그램이 다음 폴더에 쓸 수 없습니다.$\r$\n$INSTDIR$\r$\n$\r$\n다른 폴더를 선택하거나, 모든 사용자용으로 설치하려면 설치 프로그램을 관리자 권한으로 실행하세요."
LangString NeedsAdmin ${LANG_KOREAN} "모든 사용자용으로 ${PRODUCT}을(를) 설치하려면 관리자 권한이 필요합니다. 설치 프로그램을 관리자 권한으로 실행하세요."
LangString UnNeedsAdmin ${LANG_KOREAN} "${PRODUCT}은(는) 모든 사용자용으로 설치되었습니다. 제거하려면 제거 프로그램을 관리자 권한으로 실행하세요."
