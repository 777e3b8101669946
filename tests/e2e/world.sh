# A small world for the window tests, written on the spot: a 40 x 30 field of "0" with the start
# at (15, 10), the hazard "7" to its left, a wall "9" above it, and to its right "1", a wall "9"
# to jump over and "2" to land on. Pictures are solid 32 x 32 BMPs. Sourced by run.sh and bench/.

# Tile colours as the capture shows them, "red,green,blue".
colour_ground="0,128,0"   # t0
colour_one="0,0,200"      # t1
colour_two="200,200,0"    # t2
colour_hazard="200,0,0"   # t7
colour_wall="128,128,128" # t9
colour_player="255,128,0" # guy
colour_black="0,0,0"
colour_white="255,255,255"

# write_bmp FILE RED,GREEN,BLUE: a 24-bit bottom-up 32 x 32 BMP of one colour.
write_bmp() {
    local red green blue pixel
    IFS=, read -r red green blue <<<"$2"
    printf -v pixel '\\x%02x\\x%02x\\x%02x' "$blue" "$green" "$red"
    {
        printf 'BM\x36\x0c\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00'
        printf '\x28\x00\x00\x00\x20\x00\x00\x00\x20\x00\x00\x00\x01\x00\x18\x00'
        printf '\x00\x00\x00\x00\x00\x0c\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00'
        printf '\x00\x00\x00\x00\x00\x00\x00\x00'
        # shellcheck disable=SC2059  # the pixel's escapes are the format
        printf "$pixel%.0s" {1..1024}
    } >"$1"
}

# write_test_world FOLDER: FOLDER/data with the map and the pictures.
write_test_world() {
    local data="$1/data" y row
    mkdir -p "$data"
    {
        echo "15,10"
        for ((y = 0; y < 30; y++)); do
            row=$(printf '0%.0s' {1..40})
            case $y in
                9) row="${row:0:15}9${row:16}" ;;
                10) row="${row:0:14}70192${row:19}" ;;
            esac
            echo "$row"
        done
    } >"$data/map.txt"
    write_bmp "$data/t0.bmp" "$colour_ground"
    write_bmp "$data/t1.bmp" "$colour_one"
    write_bmp "$data/t2.bmp" "$colour_two"
    write_bmp "$data/t7.bmp" "$colour_hazard"
    write_bmp "$data/t9.bmp" "$colour_wall"
    write_bmp "$data/guy.bmp" "$colour_player"
}
