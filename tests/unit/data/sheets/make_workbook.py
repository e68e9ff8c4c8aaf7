# Writes the workbook the reader's tests start from (python3-openpyxl): typed
# cells, number formats, dates and times, several sheets, merged cells.
import datetime
import sys

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "고객"
ws.append(["이름", "코드", "전화", "수량", "금액", "비율", "합", "가입일", "시각", "참"])
rows = [
    ("김철수", "007", "010-1234-5678", 42, 1234.5, 0.25, 0.1, datetime.date(2024, 1, 15), datetime.time(9, 5, 7), True),
    ("이영희", "0012", "02-555-0101", -3, 1000000, 0.125, 0.7, datetime.date(1999, 12, 31), datetime.time(23, 59, 0), False),
    ("Park, \"J\"", "A-1", "", 0, 0.5, 1, 1e-3, datetime.date(2000, 2, 29), datetime.time(12, 0, 0), True),
]
for r in rows:
    ws.append(list(r))
for row in range(2, 5):
    ws.cell(row, 5).number_format = "#,##0.00"
    ws.cell(row, 6).number_format = "0.0%"
    ws.cell(row, 8).number_format = "yyyy-mm-dd"
    ws.cell(row, 9).number_format = "hh:mm:ss"
    # 0.1 + 0.2 and the like: a formula whose value is binary noise.
    ws.cell(row, 7).value = ws.cell(row, 7).value + 0.2
ws["K1"] = "메모"
ws["K2"] = "두 줄\n메모"
ws["L1"] = "일시"
ws["L2"] = datetime.datetime(2023, 7, 1, 14, 30, 0)
ws["L2"].number_format = "yyyy\"년\" m\"월\" d\"일\" h:mm"
ws["L3"] = datetime.datetime(2023, 7, 1, 14, 30, 0)
ws["L3"].number_format = "m/d/yyyy h:mm AM/PM"
ws["L4"] = datetime.datetime(2024, 3, 5, 8, 0, 0)
ws["L4"].number_format = "yyyy-mm-dd hh:mm"
ws["M1"] = "큰 수"
ws["M2"] = 123456789012
ws["M3"] = 3.14159265358979
ws["M4"] = 1234567
ws["M4"].number_format = "#,##0"

second = wb.create_sheet("병합")
second["A1"] = "묶음 제목"
second.merge_cells("A1:C1")
second["A2"] = "가"
second["B2"] = "나"
second["C2"] = "다"
second["A3"] = "세로"
second.merge_cells("A3:A4")
second["B3"] = 1
second["B4"] = 2
second["C4"] = 3

third = wb.create_sheet("빈 시트")
wb.save(sys.argv[1])
