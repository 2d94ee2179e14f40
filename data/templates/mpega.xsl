<?xml version="1.0" encoding="UTF-8"?>
<!-- The MP3 analyser report: turns an analysis log into an HTML page that reads
     well in a browser and in the program's report view. Labels come from
     labeling.xsl beside this file (T_001, T_002, ...), which the program writes
     from the language file at start-up; mpega-labels.xsl holds the English
     labels for any that a language file lacks. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="mpega-labels.xsl"/>
  <xsl:import href="labeling.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01 Transitional//EN"/>

  <!-- "yes"/"no" and "1"/"0" flags as the language's Yes and No. -->
  <xsl:template name="yesno">
    <xsl:param name="value"/>
    <xsl:choose>
      <xsl:when test="$value = 'yes' or $value = '1'"><xsl:value-of select="$T_022"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$T_023"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- One row of a two-column table: label, value and an optional unit. -->
  <xsl:template name="row">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:param name="unit"/>
    <tr>
      <td class="bc" width="200" bgcolor="#EEF2F8" valign="top"><xsl:value-of select="$label"/></td>
      <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="$value"/><xsl:if test="$unit != ''"><xsl:text> </xsl:text><xsl:value-of select="$unit"/></xsl:if></td>
    </tr>
  </xsl:template>

  <xsl:template name="flagrow">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:call-template name="row">
      <xsl:with-param name="label" select="$label"/>
      <xsl:with-param name="value"><xsl:call-template name="yesno"><xsl:with-param name="value" select="$value"/></xsl:call-template></xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <!-- A summary row: red when the value tells of a problem. -->
  <xsl:template name="summaryrow">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:param name="flag" select="false()"/>
    <tr>
      <td class="bc" width="200" bgcolor="#EEF2F8"><xsl:value-of select="$label"/></td>
      <xsl:choose>
        <xsl:when test="$value != '0'">
          <td class="bcr" bgcolor="#F5E3E4">
            <xsl:choose>
              <xsl:when test="$flag"><xsl:value-of select="$T_022"/></xsl:when>
              <xsl:otherwise><xsl:value-of select="$value"/></xsl:otherwise>
            </xsl:choose>
          </td>
        </xsl:when>
        <xsl:otherwise>
          <td class="nc" bgcolor="#E3F5EA">
            <xsl:choose>
              <xsl:when test="$flag"><xsl:value-of select="$T_023"/></xsl:when>
              <xsl:otherwise>0</xsl:otherwise>
            </xsl:choose>
          </td>
        </xsl:otherwise>
      </xsl:choose>
    </tr>
  </xsl:template>

  <xsl:template name="section">
    <xsl:param name="title"/>
    <xsl:param name="class" select="'clsTableHead'"/>
    <table border="0" cellspacing="0" cellpadding="3" width="100%">
      <tr><td class="{$class}" bgcolor="#6699CC"><xsl:value-of select="$title"/></td></tr>
    </table>
  </xsl:template>

  <xsl:template match="/Analysis">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>
        <title><xsl:value-of select="$T_001"/></title>
        <style type="text/css">
          body { font-family: Tahoma, Verdana, Arial; font-size: 9pt; color: #000000; background-color: #FFFFFF; }
          .pgtitle { font-family: Tahoma, Arial, Helvetica; font-size: 20pt; color: #888BA3; }
          .filename { font-family: Tahoma, Verdana, Arial; font-size: 10pt; color: #444444; }
          .clsTableHead { font-family: Tahoma; font-weight: bold; font-size: 10pt; color: #FFFFFF; background-color: #6699CC; }
          .bc { font-family: Tahoma, Verdana, Arial; font-weight: bold; font-size: 8pt; color: #225588; }
          .bcr { font-family: Tahoma, Verdana, Arial; font-weight: bold; font-size: 8pt; color: #882229; }
          .nc { font-family: Tahoma, Verdana, Arial; font-size: 8pt; color: #000000; }
          .th { font-family: Tahoma, Verdana, Arial; font-weight: bold; font-size: 8pt; color: #225588; background-color: #DCE5F2; }
          .ok { font-family: Tahoma, Verdana, Arial; font-size: 8pt; color: #226633; }
          .bar { background-color: #6699CC; }
        </style>
      </head>
      <body bgcolor="#FFFFFF">
        <div class="pgtitle"><xsl:value-of select="$T_001"/></div>
        <xsl:if test="Overview">
          <div class="filename"><xsl:value-of select="Overview/Filename/@value"/></div>
        </xsl:if>
        <br/>
        <xsl:apply-templates select="Overview"/>
        <xsl:apply-templates select="MPEGOverview"/>
        <xsl:apply-templates select="MPEGSyncErrors"/>
        <xsl:apply-templates select="lame-tag"/>
        <xsl:apply-templates select="xing-tag"/>
        <xsl:apply-templates select="vbri-tag"/>
        <xsl:apply-templates select="MPEGHeader"/>
        <xsl:apply-templates select="BitrateDistribution"/>
        <xsl:apply-templates select="Summary"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="Overview">
    <a name="overview"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_002"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_003"/><xsl:with-param name="value" select="Path/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_004"/><xsl:with-param name="value" select="Filename/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_005"/><xsl:with-param name="value" select="Filesize/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template>
      <xsl:call-template name="tagrow"><xsl:with-param name="label" select="$T_007"/><xsl:with-param name="tag" select="ID3v1"/></xsl:call-template>
      <xsl:call-template name="tagrow"><xsl:with-param name="label" select="$T_008"/><xsl:with-param name="tag" select="ID3v2"/></xsl:call-template>
      <xsl:call-template name="tagrow"><xsl:with-param name="label" select="$T_009"/><xsl:with-param name="tag" select="L3v2"/></xsl:call-template>
      <xsl:call-template name="tagrow"><xsl:with-param name="label" select="$T_010"/><xsl:with-param name="tag" select="APE2"/></xsl:call-template>
    </table>
    <br/>
  </xsl:template>

  <xsl:template name="tagrow">
    <xsl:param name="label"/>
    <xsl:param name="tag"/>
    <xsl:call-template name="row">
      <xsl:with-param name="label" select="$label"/>
      <xsl:with-param name="value">
        <xsl:choose>
          <xsl:when test="$tag/@value = '1'"><xsl:value-of select="concat($T_011, ' (', $T_013, ': ', $tag/@size, ' ', $T_006, ')')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$T_012"/></xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="MPEGOverview">
    <a name="mpeg"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_014"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_015"/><xsl:with-param name="value" select="Start/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_016"/><xsl:with-param name="value" select="End/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_017"/><xsl:with-param name="value" select="Size/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_018"/><xsl:with-param name="value" select="Length/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_019"/><xsl:with-param name="value" select="Bitrate/@value"/><xsl:with-param name="unit" select="$T_020"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_021"/><xsl:with-param name="value" select="VBR/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_024"/><xsl:with-param name="value" select="Encoder/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_025"/><xsl:with-param name="value" select="Channels/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_026"/><xsl:with-param name="value" select="Emphasis/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_027"/><xsl:with-param name="value" select="TotalFrames/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_028"/><xsl:with-param name="value" select="Version/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_029"/><xsl:with-param name="value" select="Layer/@value"/></xsl:call-template>
    </table>
    <br/>
  </xsl:template>

  <xsl:template match="MPEGSyncErrors">
    <a name="syncerrors"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_030"/></xsl:call-template>
    <xsl:choose>
      <xsl:when test="not(MPEGSyncError)">
        <p class="ok"><xsl:value-of select="$T_031"/></p>
      </xsl:when>
      <xsl:otherwise>
        <table border="0" cellspacing="1" cellpadding="2" width="100%" class="syncerrors">
          <tr>
            <td class="th">#</td>
            <td class="th"><xsl:value-of select="$T_032"/></td>
            <td class="th"><xsl:value-of select="$T_033"/></td>
            <td class="th"><xsl:value-of select="$T_034"/></td>
            <td class="th"><xsl:value-of select="$T_035"/></td>
          </tr>
          <xsl:for-each select="MPEGSyncError">
            <tr>
              <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="position()"/></td>
              <td bgcolor="#F5E3E4">
                <xsl:attribute name="class"><xsl:choose><xsl:when test="@score = 'low'">nc</xsl:when><xsl:otherwise>bcr</xsl:otherwise></xsl:choose></xsl:attribute>
                <xsl:value-of select="@score"/>
              </td>
              <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="Position"/></td>
              <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="SyncNo"/></td>
              <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="Time"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </xsl:otherwise>
    </xsl:choose>
    <br/>
  </xsl:template>

  <xsl:template match="lame-tag">
    <a name="lame"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_036"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_056"/><xsl:with-param name="value" select="version/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_057"/><xsl:with-param name="value" select="tag-revision/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_058"/><xsl:with-param name="value" select="vbr-method/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_059"/><xsl:with-param name="value" select="lowpass/@value"/><xsl:with-param name="unit" select="$T_060"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_061"/><xsl:with-param name="value" select="nspsytune/@value"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_062"/><xsl:with-param name="value" select="nssafejoint/@value"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_063"/><xsl:with-param name="value" select="nogap-continued/@value"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_064"/><xsl:with-param name="value" select="nogap-continuation/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_065"/><xsl:with-param name="value" select="ath/@value"/></xsl:call-template>
      <xsl:call-template name="row">
        <xsl:with-param name="label"><xsl:choose><xsl:when test="minimum-bitrate/@is-abr = '-1'"><xsl:value-of select="$T_067"/></xsl:when><xsl:otherwise><xsl:value-of select="$T_066"/></xsl:otherwise></xsl:choose></xsl:with-param>
        <xsl:with-param name="value" select="minimum-bitrate/@value"/><xsl:with-param name="unit" select="$T_020"/>
      </xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_068"/><xsl:with-param name="value" select="encoder-delay/@value"/><xsl:with-param name="unit" select="$T_070"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_069"/><xsl:with-param name="value" select="padded-samples/@value"/><xsl:with-param name="unit" select="$T_070"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_071"/><xsl:with-param name="value" select="noise-shaping/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_072"/><xsl:with-param name="value" select="stereo-mode/@value"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_073"/><xsl:with-param name="value" select="unwise/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_074"/><xsl:with-param name="value" select="input-freq/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_075"/><xsl:with-param name="value" select="gain/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_076"/><xsl:with-param name="value" select="surround/@value"/></xsl:call-template>
    </table>
    <br/>
  </xsl:template>

  <xsl:template match="xing-tag">
    <a name="xing"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_037"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:if test="frames"><xsl:call-template name="row"><xsl:with-param name="label" select="$T_046"/><xsl:with-param name="value" select="frames/@value"/></xsl:call-template></xsl:if>
      <xsl:if test="bytes"><xsl:call-template name="row"><xsl:with-param name="label" select="$T_077"/><xsl:with-param name="value" select="bytes/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template></xsl:if>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_078"/><xsl:with-param name="value"><xsl:call-template name="yesno"><xsl:with-param name="value" select="substring('1', 1, count(toc))"/></xsl:call-template></xsl:with-param></xsl:call-template>
      <xsl:if test="quality"><xsl:call-template name="row"><xsl:with-param name="label" select="$T_079"/><xsl:with-param name="value" select="quality/@value"/></xsl:call-template></xsl:if>
    </table>
    <br/>
  </xsl:template>

  <xsl:template match="vbri-tag">
    <a name="vbri"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_038"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_056"/><xsl:with-param name="value" select="version/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_079"/><xsl:with-param name="value" select="quality/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_077"/><xsl:with-param name="value" select="bytes/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_046"/><xsl:with-param name="value" select="frames/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_080"/><xsl:with-param name="value" select="toc-entries/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_081"/><xsl:with-param name="value" select="scale/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_082"/><xsl:with-param name="value" select="size/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_083"/><xsl:with-param name="value" select="frames-per-entry/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_084"/><xsl:with-param name="value" select="toc-size/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template>
    </table>
    <br/>
  </xsl:template>

  <xsl:template match="MPEGHeader">
    <a name="header"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_039"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_040"/><xsl:with-param name="value" select="FirstSync/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_041"/><xsl:with-param name="value" select="NumberOfSyncs/@value"/></xsl:call-template>
      <xsl:call-template name="flagrow"><xsl:with-param name="label" select="$T_042"/><xsl:with-param name="value" select="CompleteFile/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_043"/><xsl:with-param name="value" select="BadLeadingData/@value"/><xsl:with-param name="unit" select="$T_006"/></xsl:call-template>
    </table>
    <br/>
  </xsl:template>

  <xsl:template match="BitrateDistribution">
    <a name="bitrates"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_044"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="row"><xsl:with-param name="label" select="$T_045"/><xsl:with-param name="value" select="@CalculatedBitrate"/><xsl:with-param name="unit" select="$T_020"/></xsl:call-template>
    </table>
    <xsl:if test="Items/Item">
      <table border="0" cellspacing="1" cellpadding="2" width="100%" class="bitrates">
        <tr>
          <td class="th" width="90"><xsl:value-of select="$T_019"/></td>
          <td class="th" width="90"><xsl:value-of select="$T_046"/></td>
          <td class="th" width="90"><xsl:value-of select="$T_047"/></td>
          <td class="th">&#160;</td>
        </tr>
        <xsl:for-each select="Items/Item">
          <xsl:variable name="width" select="round(translate(Percent/@value, ',', '.'))"/>
          <tr>
            <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="concat(Bitrate/@value, ' ', $T_020)"/></td>
            <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="Count/@value"/></td>
            <td class="nc" bgcolor="#F7F9FC"><xsl:value-of select="Percent/@value"/> %</td>
            <td class="nc" bgcolor="#F7F9FC">
              <xsl:if test="$width &gt; 0">
                <table border="0" cellspacing="0" cellpadding="0" width="{$width}%"><tr><td class="bar" bgcolor="#6699CC" height="8">&#160;</td></tr></table>
              </xsl:if>
            </td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>
    <br/>
  </xsl:template>

  <xsl:template match="Summary">
    <a name="summary"/>
    <xsl:call-template name="section"><xsl:with-param name="title" select="$T_048"/></xsl:call-template>
    <table border="0" cellspacing="1" cellpadding="2" width="100%">
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_049"/><xsl:with-param name="value" select="MPEGErrors/@value"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_050"/><xsl:with-param name="value" select="BadVBR/@value"/><xsl:with-param name="flag" select="true()"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_051"/><xsl:with-param name="value" select="BadVBRHeader/@value"/><xsl:with-param name="flag" select="true()"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_052"/><xsl:with-param name="value" select="LeadingBytes/@value"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_053"/><xsl:with-param name="value" select="BadAPIC/@value"/><xsl:with-param name="flag" select="true()"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_054"/><xsl:with-param name="value" select="NullFile/@value"/><xsl:with-param name="flag" select="true()"/></xsl:call-template>
      <xsl:call-template name="summaryrow"><xsl:with-param name="label" select="$T_055"/><xsl:with-param name="value" select="BrokenXING/@value"/><xsl:with-param name="flag" select="true()"/></xsl:call-template>
    </table>
  </xsl:template>

</xsl:stylesheet>
