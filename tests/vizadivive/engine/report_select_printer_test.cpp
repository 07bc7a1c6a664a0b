#include "printer_system_fake.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/report.h"

#include <gtest/gtest.h>

using namespace vizadivive;

TEST(ReportSelectPrinter, TheTemplatesPrinterBecomesCurrentWhenInstalled)
{
    testsupport::FakePrinterSystem system;
    system.destinations = {"Office", "Labels", "Warehouse"};
    system.defaultDestination = "Office";
    frxSetPrinterSystem(&system);
    frxEngineStartup();
    {
        TfrxReport report(nullptr);
        const int office = frxPrinters().PrinterIndex();
        ASSERT_EQ(frxPrinters().Printers().at(office), QStringLiteral("Office"));
        struct Case {
            const char* name;
            const char* current;
        };
        const Case cases[] = {
            {"labels", "Labels"}, // letter case is ignored
            {"Nowhere", "Labels"}, // an unknown printer changes nothing
            {"WAREHOUSE", "Warehouse"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            report.PrintOptions()->Printer = QString::fromLatin1(c.name);
            report.SelectPrinter();
            EXPECT_EQ(frxPrinters().Printers().at(frxPrinters().PrinterIndex()), QString::fromLatin1(c.current));
        }
    }
    frxEngineShutdown();
    frxSetPrinterSystem(nullptr);
}
