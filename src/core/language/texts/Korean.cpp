#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kKorean = {
    "ko",
    "Korean",
    PluralRule::kNone,
    {
        "경고",
        "시간이 다 되면 이 컴퓨터가 잠깁니다.",
        "시간이 다 되면 로그아웃됩니다.",
        "곧 시간이 초과됩니다! 하지만 '아무 작업 안 함'으로 설정되어 있습니다.",
        "시간이 다 되면 이 컴퓨터가 다시 시작됩니다.",
        "시간이 다 되면 이 컴퓨터가 종료됩니다.",
        "시간이 다 되면 세션 연결이 끊어집니다.",
        "사용자가 키를 누르거나 마우스를 움직였습니다",
        "{datetime}에 컴퓨터가 유휴 상태에서 벗어났습니다",
        "프로그램이 화면을 켜 두고 있어 유휴 시간이 멈춰 있습니다",
        "HoldOffPrograms의 프로그램이 실행 중이어서 유휴 시간이 멈춰 있습니다",
        "이 컴퓨터를 잠그지 못했습니다.",
        "로그아웃하지 못했습니다.",
        "이 컴퓨터를 다시 시작하지 못했습니다.",
        "이 컴퓨터를 종료하지 못했습니다.",
        "세션 연결을 끊지 못했습니다.",
        "1분마다 다시 시도합니다.",
    },
    {{
        {.other = "{computer}에서 {seconds}초 남음"},
        {.other = "{seconds}초 동안 입력 없음"},
        {.other = "{seconds}초 동안 입력이 없어 {datetime}에 유휴 상태로 판정되었습니다"},
        {.other = "{seconds}초 동안 입력이 없으면 로그아웃됩니다."},
    }},
};

}  // namespace dozewarden::texts
