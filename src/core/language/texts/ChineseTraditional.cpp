#include "language/texts/Languages.h"

namespace dozewarden::texts {

// In the traditional script, with the words of Taiwan's Windows (電腦, 登出, 工作階段).
constinit const WindowLanguage kChineseTraditional = {
    "zh-TW",
    "Chinese (Traditional)",
    PluralRule::kNone,
    {
        "警告",
        "計時結束時，這台電腦將會鎖定。",
        "計時結束時，您將會登出。",
        "即將逾時！不過已設定為「不執行任何動作」。",
        "計時結束時，這台電腦將會重新啟動。",
        "計時結束時，這台電腦將會關機。",
        "計時結束時，您的工作階段將會中斷連線。",
        "使用者按了按鍵或移動了滑鼠",
        "電腦於 {datetime} 結束閒置狀態",
        "有程式讓顯示器保持開啟，閒置計時暫停",
        "HoldOffPrograms 中的程式正在執行，閒置計時暫停",
        "無法鎖定這台電腦。",
        "無法將您登出。",
        "無法重新啟動這台電腦。",
        "無法將這台電腦關機。",
        "無法中斷您工作階段的連線。",
        "每分鐘會再試一次。",
    },
    {{
        {.other = "{computer} 上剩餘 {seconds} 秒"},
        {.other = "已閒置 {seconds} 秒"},
        {.other = "電腦閒置 {seconds} 秒後，於 {datetime} 被判定為閒置"},
        {.other = "閒置 {seconds} 秒後將會登出。"},
    }},
};

}  // namespace dozewarden::texts
