#!/usr/bin/env bash
# Makes the files of the sheet readers' tests with real programs from Debian
# (scripts/packages.txt): python3-openpyxl writes a workbook, LibreOffice Calc
# and Gnumeric write it again as xlsx (their own files, formulas with cached
# values) and export each as CSV, the form the grid must show; iconv writes the
# Korean encodings. Run from anywhere; writes beside this script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"  # LibreOffice's profile
lo() { libreoffice -env:UserInstallation="file://$work/lo" --headless "$@" >/dev/null 2>&1; }
# CSV as shown, UTF-8, comma, double quotes, every sheet to its own file.
lo_csv='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

/usr/bin/python3 "$here/make_workbook.py" openpyxl.xlsx
cp openpyxl.xlsx "$here/openpyxl.xlsx"
lo --convert-to "$lo_csv" --outdir lo-csv openpyxl.xlsx
cp "lo-csv/openpyxl-고객.csv" "$here/openpyxl-customers.csv"
cp "lo-csv/openpyxl-병합.csv" "$here/openpyxl-merged.csv"

# LibreOffice's own xlsx of the same workbook.
mkdir -p lo-x && cp openpyxl.xlsx lo-x/libreoffice.xlsx
lo --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir lo-out lo-x/libreoffice.xlsx
cp lo-out/libreoffice.xlsx "$here/libreoffice.xlsx"

# An old binary workbook (Excel 97-2003), which the reader refuses with advice.
lo --convert-to xls:"MS Excel 97" --outdir lo-xls openpyxl.xlsx
cp lo-xls/openpyxl.xls "$here/libreoffice-old.xls"

# Formulas: LibreOffice computes and keeps their values in the xlsx it writes.
cat > formulas.csv <<'CSV'
a,b,sum,text,logic,ratio
1,2,=A2+B2,"=""x""&A2",=A2<B2,=1/3
0.1,0.2,=A3+B3,=TEXT(A3;"0.00"),=A3>B3,=A3*3
CSV
lo --infilter="Text - txt - csv (StarCalc):44,34,76,1" --convert-to xlsx:"Calc MS Excel 2007 XML" formulas.csv
cp formulas.xlsx "$here/libreoffice-formulas.xlsx"
lo --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true" --outdir lo-f "$here/libreoffice-formulas.xlsx"
cp lo-f/libreoffice-formulas.csv "$here/libreoffice-formulas.csv"

# Gnumeric: its own xlsx of the same workbook, and its CSV of that as shown (all
# sheets one after the other).
ssconvert openpyxl.xlsx gnumeric.xlsx >/dev/null 2>&1
cp gnumeric.xlsx "$here/gnumeric.xlsx"
ssconvert -O 'separator=, format=preserve quoting-mode=auto' --export-type=Gnumeric_stf:stf_assistant \
  gnumeric.xlsx gnumeric.csv >/dev/null 2>&1
cp gnumeric.csv "$here/gnumeric-shown.csv"

# Text files in the encodings of Korean Windows: CP949 CSV and Excel's
# "유니코드 텍스트" (UTF-16 LE with a mark, tabs).
cat > korean.csv <<'CSV'
이름,주민번호,주소,메모
홍길동,900101-1234567,"서울시 강남구, 역삼동","그는 ""안녕""이라고 말했다"
김영희,010203-4234567,부산,"두 줄
메모"
똠방각하,,"쀍뷁 (CP949 확장)",끝
CSV
cp korean.csv "$here/korean-utf8.csv"
iconv -f UTF-8 -t CP949 korean.csv > "$here/korean-cp949.csv"
tr ',' '\t' < korean.csv | sed 's/"서울시 강남구\t 역삼동"/"서울시 강남구, 역삼동"/' > korean.tsv
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE korean.tsv; } > "$here/korean-utf16le.txt"
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE korean.tsv; } > "$here/korean-utf16be.txt"
echo "fixtures written to $here"
