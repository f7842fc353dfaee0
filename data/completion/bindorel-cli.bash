# bash completion for bindorel-cli: options, their fixed values, printers and PDF inputs.

_bindorel_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    if ((COMP_CWORD > 0)); then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi
    # "--sheet=a" reaches us as "--sheet" "=" "a": the option stands before the "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local IFS=$'\n'
    case $prev in
        --signatures)
            COMPREPLY=($(compgen -W "$(seq 1 25)" -- "$cur"))
            return
            ;;
        --sheet)
            COMPREPLY=($(compgen -W $'a4\na3\nletter\nlegal' -- "$cur"))
            return
            ;;
        --layout)
            COMPREPLY=($(compgen -W $'booklet\nsmall\ncut-stack\nzine' -- "$cur"))
            return
            ;;
        --stack | --feed)
            COMPREPLY=($(compgen -W $'face-down\nface-up' -- "$cur"))
            return
            ;;
        --scale)
            COMPREPLY=($(compgen -W $'fit\nactual\nfill' -- "$cur"))
            return
            ;;
        --gutter | --margin)
            COMPREPLY=($(compgen -W "$(seq 0 20)" -- "$cur"))
            return
            ;;
        --printer)
            COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
            return
            ;;
        --copies | --creep | --back-offset | --sheets)
            return
            ;;
        -o | --output)
            compopt -o filenames 2>/dev/null || true
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W $'--order\n--signatures\n--balance-signatures\n-o\n--output\n--layout\n--sheet\n--rotate-landscape\n--creep\n--rtl\n--gutter\n--margin\n--scale\n--trim-white\n--fold-marks\n--collation-marks\n--check\n--json\n--print\n--printer\n--copies\n--guide\n--sheets\n--split-duplex\n--stack\n--feed\n--fit-printable\n--back-offset\n--print-alignment-sheet\n-q\n--quiet\n-h\n--help\n--version' -- "$cur"))
        return
    fi
    # Inputs: PDFs, whatever the letter case of their suffix, and the folders on the way to them.
    compopt -o filenames 2>/dev/null || true
    COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _bindorel_cli bindorel-cli
