#include "language/texts/Languages.h"

namespace dozewarden::texts {

// Every line begins with an Arabic word, so that each reads from the right. The count
// keeps its digits in every form, also for one and two, so that a count below zero shows
// its sign.
constinit const WindowLanguage kArabic = {
    "ar",
    "Arabic",
    PluralRule::kArabic,
    {
        "!!! تحذير !!!",
        "سيتم قفل الكمبيوتر عند انتهاء الوقت.",
        "سيتم تسجيل خروجك عند انتهاء الوقت.",
        "اقتربت المهلة من الانتهاء! لكن الإجراء المعيّن هو «عدم القيام بأي شيء».",
        "ستتم إعادة تشغيل هذا الكمبيوتر عند انتهاء الوقت.",
        "سيتم إيقاف تشغيل هذا الكمبيوتر عند انتهاء الوقت.",
        "سيتم قطع الاتصال بجلستك عند انتهاء الوقت.",
        "ضغط المستخدم على مفتاح أو حرّك الماوس",
        "لم يعد الكمبيوتر خاملا منذ {datetime}",
        "يُبقي أحد البرامج الشاشة قيد التشغيل؛ وقت الخمول متوقف",
        "يعمل أحد برامج HoldOffPrograms؛ وقت الخمول متوقف",
        "تعذّر قفل الكمبيوتر.",
        "تعذّر تسجيل خروجك.",
        "تعذّرت إعادة تشغيل هذا الكمبيوتر.",
        "تعذّر إيقاف تشغيل هذا الكمبيوتر.",
        "تعذّر قطع الاتصال بجلستك.",
        "ستتم إعادة المحاولة كل دقيقة.",
    },
    {{
        {.zero = "يتبقى {seconds} ثانية على {computer}",
         .one = "يتبقى {seconds} ثانية على {computer}",
         .two = "يتبقى {seconds} ثانيتان على {computer}",
         .few = "يتبقى {seconds} ثوان على {computer}",
         .many = "يتبقى {seconds} ثانية على {computer}",
         .other = "يتبقى {seconds} ثانية على {computer}"},
        {.zero = "خامل منذ {seconds} ثانية",
         .one = "خامل منذ {seconds} ثانية",
         .two = "خامل منذ {seconds} ثانيتين",
         .few = "خامل منذ {seconds} ثوان",
         .many = "خامل منذ {seconds} ثانية",
         .other = "خامل منذ {seconds} ثانية"},
        {.zero = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثانية",
         .one = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثانية",
         .two = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثانيتين",
         .few = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثوان",
         .many = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثانية",
         .other = "اعتُبر الكمبيوتر خاملا في {datetime} بعد {seconds} ثانية"},
        {.zero = "تسجيل الخروج بعد {seconds} ثانية من الخمول.",
         .one = "تسجيل الخروج بعد {seconds} ثانية من الخمول.",
         .two = "تسجيل الخروج بعد {seconds} ثانيتين من الخمول.",
         .few = "تسجيل الخروج بعد {seconds} ثوان من الخمول.",
         .many = "تسجيل الخروج بعد {seconds} ثانية من الخمول.",
         .other = "تسجيل الخروج بعد {seconds} ثانية من الخمول."},
    }},
};

}  // namespace dozewarden::texts
