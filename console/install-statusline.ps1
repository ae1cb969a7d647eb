# Torvex statusline installer.
#
# Sets up the agent's status-line command so that, each time the agent refreshes
# its status line, the first line of %USERPROFILE%\.claude\torvex\metrics.tsv
# holds the usage figures the Workbench's bars read:
#
#   ctxPercent <TAB> ctxTokens <TAB> fiveHourPercent <TAB> fiveHourResetsAt <TAB>
#   sevenDayPercent <TAB> sevenDayResetsAt <TAB> costUsd
#
# A figure the agent does not hand to its status line is written as "missing":
# -1 for a percent or the cost, 0 for a token count or a reset time.
#
# What it changes, and nothing else:
#   - writes %USERPROFILE%\.claude\torvex\statusline.ps1 (the status-line command);
#   - sets "statusLine" in %USERPROFILE%\.claude\settings.json to run it.
# An existing "statusLine" setting of your own is left alone unless you run the
# installer again with -Force. Running it twice changes nothing the second time.
param([switch]$Force)

$ErrorActionPreference = 'Stop'

$claudeDir = Join-Path $env:USERPROFILE '.claude'
$torvexDir = Join-Path $claudeDir 'torvex'
$settingsPath = Join-Path $claudeDir 'settings.json'
$commandScript = Join-Path $torvexDir 'statusline.ps1'
$command = "powershell -NoProfile -ExecutionPolicy Bypass -File `"$commandScript`""

New-Item -ItemType Directory -Force -Path $torvexDir | Out-Null

# The status-line command: reads the agent's JSON from standard input, writes
# the metrics line, and prints a short status line for the agent to show.
$commandText = @'
$ErrorActionPreference = 'SilentlyContinue'
$data = [Console]::In.ReadToEnd() | ConvertFrom-Json
$inv = [Globalization.CultureInfo]::InvariantCulture

function Percent($value) { if ($null -eq $value) { -1 } else { [int][Math]::Round([double]$value) } }
function Count($value) { if ($null -eq $value) { 0 } else { [long]$value } }

$ctx = Percent $data.context_window.used_percentage
$tokens = Count $data.context_window.total_input_tokens
$cost = if ($null -eq $data.cost.total_cost_usd) { -1 } else { [double]$data.cost.total_cost_usd }

# The agent does not hand its 5-hour and 7-day limits to a status line.
$fields = @($ctx, $tokens, -1, 0, -1, 0, $cost.ToString('0.####', $inv))
$metrics = Join-Path $env:USERPROFILE '.claude\torvex\metrics.tsv'
[IO.File]::WriteAllText($metrics, ($fields -join "`t") + "`n")

$model = $data.model.display_name
$parts = @()
if ($model) { $parts += $model }
if ($ctx -ge 0) { $parts += "ctx $ctx%" }
if ($cost -ge 0) { $parts += ('$' + $cost.ToString('0.00', $inv)) }
Write-Output ($parts -join ' | ')
'@
[IO.File]::WriteAllText($commandScript, $commandText)

# Settings: keep every other setting as it is.
$settings = [pscustomobject]@{}
if (Test-Path $settingsPath) {
    $raw = Get-Content -Raw -Path $settingsPath
    if ($raw.Trim()) { $settings = $raw | ConvertFrom-Json }
}

$current = $settings.statusLine
if ($null -ne $current -and $current.command -eq $command) {
    Write-Host "Torvex statusline is already installed."
    exit 0
}
if ($null -ne $current -and -not $Force) {
    Write-Host "A status line of your own is set in $settingsPath :"
    Write-Host "    $($current.command)"
    Write-Host "It was left alone. Run this installer with -Force to replace it with Torvex's."
    exit 1
}

$statusLine = [pscustomobject]@{ type = 'command'; command = $command }
$settings | Add-Member -NotePropertyName statusLine -NotePropertyValue $statusLine -Force
# UTF-8 without a byte-order mark, which JSON readers expect.
[IO.File]::WriteAllText($settingsPath, ($settings | ConvertTo-Json -Depth 32))
Write-Host "Torvex statusline installed: $settingsPath now runs $commandScript"
Write-Host "The Workbench's usage bars fill in the next time the agent refreshes its status line."
