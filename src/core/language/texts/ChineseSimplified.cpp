#include "language/texts/Languages.h"

namespace dozewarden::texts {

constinit const WindowLanguage kChineseSimplified = {
    "zh-CN",
    "Chinese (Simplified)",
    PluralRule::kNone,
    {
        "警告",
        "计时结束时，这台计算机将被锁定。",
        "计时结束时，你将被注销。",
        "即将超时！不过已设置为“不执行任何操作”。",
        "计时结束时，这台计算机将重新启动。",
        "计时结束时，这台计算机将关机。",
        "计时结束时，你的会话将断开连接。",
        "用户按了键或移动了鼠标",
        "计算机于 {datetime} 结束空闲状态",
        "有程序让显示器保持开启，空闲计时暂停",
        "HoldOffPrograms 中的程序正在运行，空闲计时暂停",
        "无法锁定这台计算机。",
        "无法将你注销。",
        "无法重新启动这台计算机。",
        "无法关闭这台计算机。",
        "无法断开你的会话连接。",
        "将每分钟重试一次。",
    },
    {{
        {.other = "{computer} 上剩余 {seconds} 秒"},
        {.other = "已空闲 {seconds} 秒"},
        {.other = "计算机空闲 {seconds} 秒后，于 {datetime} 被判定为空闲"},
        {.other = "空闲 {seconds} 秒后将注销。"},
    }},
};

}  // namespace dozewarden::texts
